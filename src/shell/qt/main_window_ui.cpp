#include "shell/qt/main_window_ui.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtGui/QFont>
#include <QtGui/QImageReader>
#include <QtGui/QPixmap>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <utility>

#include "shell/shell_parts.h"

namespace mavu::shell {

namespace {

// Named, the format keeps Qt from loading every image plugin (SVG, JPEG, GIF and their
// libraries) to ask each whether it reads the file before it reads a PNG itself. A file of
// another suffix is left to Qt's detection.
void name_the_format(QImageReader& reader, const QString& path) {
    const QString suffix = path.section('.', -1).toLower();
    const char* format = suffix == "png" ? "png" : suffix == "ico" ? "ico" : nullptr;
    if (!format) return;
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
}

}  // namespace

QPixmap picture_file(const QString& path) {
    QImageReader reader(path);
    name_the_format(reader, path);
    return QPixmap::fromImage(reader.read());
}

QPixmap icon_picture_file(const QString& path, int size) {
    QImageReader reader(path);
    name_the_format(reader, path);
    // An icon file holds the picture in several sizes; only the chosen one is decoded.
    const int count = std::max(reader.imageCount(), 1);
    int chosen = 0;
    int chosen_width = -1;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        const int width = reader.size().width();
        const bool big_enough = width >= size;
        const bool better =
            chosen_width < 0 || (big_enough ? chosen_width < size || width < chosen_width
                                            : chosen_width < size && width > chosen_width);
        if (better) {
            chosen = i;
            chosen_width = width;
        }
    }
    if (count > 1) reader.jumpToImage(chosen);
    return QPixmap::fromImage(reader.read());
}

namespace {

// An empty, transparent label that shares its row's width; also the logo's frame.
QLabel* transparent_label(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QString::fromLatin1(k_transparent_style));
    label->setText(QString());
    label->setScaledContents(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A word-wrapped label that asks its layout for the height of all its lines at its width: a
// window short of room then takes the room from the scaled pictures and spacers rather than
// cutting off the last lines of a long phrase.
class WholeTextLabel final : public QLabel {
  public:
    using QLabel::QLabel;

    // Takes the larger of the two heights: a plain hint of 60 with text that needs 140 at this
    // width gives 140. Before the first layout the width may be 0, and then the plain hint stands.
    QSize minimumSizeHint() const override {
        QSize size = QLabel::minimumSizeHint();
        if (wordWrap() && width() > 0)
            size.setHeight(std::max(size.height(), heightForWidth(width())));
        return size;
    }

  protected:
    // A change of height alone asks for nothing: the number of lines is the same, and the new
    // layout set off here often changes the height, which would set off yet another.
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // Another width wraps the text into another number of lines.
        if (event->oldSize().width() != width()) updateGeometry();
    }
};

// Label picks the class to create, as for Said; the result is still a QLabel pointer, since the
// size hint is virtual. Unlike transparent_label it leaves scaling off, so a picture keeps its own
// size.
template <typename Label = QLabel>
QLabel* panel_label(QWidget* parent, const char* name, const char* style) {
    auto* label = new Label(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QString::fromUtf8(style));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

void Ui_MainWindow::setupUi(QMainWindow* MainWindow) {
    // A name the caller has already given the window stays.
    if (MainWindow->objectName().isEmpty())
        MainWindow->setObjectName(QString::fromUtf8("MainWindow"));
    MainWindow->resize(580, 790);
    // From the first size the user can take away 105 pixels of width and 55 of height.
    MainWindow->setMinimumSize(QSize(475, 735));
    // Child widgets inherit this font, but the styles of Output, Mavu_think and Said name their
    // own sizes: 40, 22 and 25 pixels.
    QFont font;
    font.setFamily(QString::fromUtf8("Comic Sans MS"));
    font.setPointSize(16);
    MainWindow->setFont(font);
    MainWindow->setAutoFillBackground(false);

    centralwidget = new QWidget(MainWindow);
    centralwidget->setObjectName(QString::fromUtf8("centralwidget"));
    // The style has no selector, so it reaches the child widgets too. Each label therefore needs a
    // background of its own, or it would paint the whole gradient again inside its cell.
    centralwidget->setStyleSheet(QString::fromLatin1(k_gradient_style));
    verticalLayout_2 = new QVBoxLayout(centralwidget);
    verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
    // -1 leaves a side at the layout's default; only the top and bottom are set here.
    horizontalLayout->setContentsMargins(-1, 10, -1, 30);
    // Three blank labels on each side keep the logo in the middle of the row.
    label_18 = transparent_label(centralwidget, "label_18");
    horizontalLayout->addWidget(label_18);
    label_17 = transparent_label(centralwidget, "label_17");
    horizontalLayout->addWidget(label_17);
    label_16 = transparent_label(centralwidget, "label_16");
    horizontalLayout->addWidget(label_16);
    label_2 = transparent_label(centralwidget, "label_2");
    if (logo_picture) label_2->setPixmap(picture_file(*logo_picture));
    // The logo is stretched to its cell anyway; with the picture's size as its least size the
    // rows below could not have the room their text needs in a window of the usual size.
    label_2->setMinimumSize(1, 1);
    horizontalLayout->addWidget(label_2);
    label_10 = transparent_label(centralwidget, "label_10");
    horizontalLayout->addWidget(label_10);
    label_14 = transparent_label(centralwidget, "label_14");
    horizontalLayout->addWidget(label_14);
    label_7 = transparent_label(centralwidget, "label_7");
    horizontalLayout->addWidget(label_7);
    verticalLayout_2->addLayout(horizontalLayout);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
    label_9 = transparent_label(centralwidget, "label_9");
    horizontalLayout_2->addWidget(label_9);
    Output = panel_label(centralwidget, "label", k_output_style);
    Output->setScaledContents(false);
    Output->setWordWrap(true);
    Output->setMargin(30);
    horizontalLayout_2->addWidget(Output);
    label_8 = transparent_label(centralwidget, "label_8");
    horizontalLayout_2->addWidget(label_8);
    verticalLayout_2->addLayout(horizontalLayout_2);

    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
    verticalLayout->setContentsMargins(-1, 30, -1, 20);
    microphone = panel_label(centralwidget, "microphone", k_transparent_style);
    microphone->setText(QString());
    if (microphone_picture) microphone->setPixmap(picture_file(*microphone_picture));
    // Only the first effect: QtMainWindow::microphone puts a new one in its place at each change
    // and the label deletes the old, so a copy of this pointer goes stale.
    microphone_opacity = new QGraphicsOpacityEffect(microphone);
    microphone_opacity->setOpacity(k_first_microphone_opacity);
    microphone->setGraphicsEffect(microphone_opacity);
    verticalLayout->addWidget(microphone);
    Mavu_think = panel_label(centralwidget, "label_3", k_think_style);
    Mavu_think->setScaledContents(false);
    verticalLayout->addWidget(Mavu_think);
    horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setObjectName(QString::fromUtf8("horizontalLayout_3"));
    horizontalLayout_3->setContentsMargins(0, 0, 0, -1);
    label_13 = transparent_label(centralwidget, "label_13");
    horizontalLayout_3->addWidget(label_13);
    // The one panel made as a WholeTextLabel, so a long phrase raises its least height; the margin
    // of 25 on each side counts towards that height.
    Said = panel_label<WholeTextLabel>(centralwidget, "label_4", k_said_style);
    Said->setWordWrap(true);
    Said->setMargin(25);
    horizontalLayout_3->addWidget(Said);
    label_21 = transparent_label(centralwidget, "label_21");
    horizontalLayout_3->addWidget(label_21);
    verticalLayout->addLayout(horizontalLayout_3);
    verticalLayout_2->addLayout(verticalLayout);

    MainWindow->setCentralWidget(centralwidget);
    // Comes after the whole tree is built: it uses the labels without null checks, and the
    // listening it starts may post changes to them.
    retranslateUi(MainWindow);
    QMetaObject::connectSlotsByName(MainWindow);
}

// A later call also puts the first texts back over whatever Output and Said show. The callback is
// emptied before it is called, so even a call from inside it cannot start listening twice.
void Ui_MainWindow::retranslateUi(QMainWindow* MainWindow) {
    MainWindow->setWindowTitle(QCoreApplication::translate("MainWindow", k_app_title));
    Output->setText(QCoreApplication::translate("MainWindow", k_first_output));
    Mavu_think->setText(QCoreApplication::translate("MainWindow", k_think_text));
    Said->setText(QCoreApplication::translate("MainWindow", k_first_said));
    microphone->setToolTip(QCoreApplication::translate("MainWindow", k_microphone_tooltip));
    // Started once: a second call (a language change) only sets the texts again.
    if (auto start = std::exchange(start_listening, {})) start();
}

}  // namespace mavu::shell
