// The Qt main window, splash screen and tray, on Qt's offscreen platform.

#include <gtest/gtest.h>

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplashScreen>
#include <QtWidgets/QSystemTrayIcon>
#include <filesystem>
#include <thread>

#include "shell/qt/qt_gui.h"

namespace mavu::shell {
namespace {

// One application object for the whole test program, on the offscreen platform.
QtGui& gui() {
    // QApplication needs the argc and argv it is given to stay valid for its whole lifetime, so
    // both are static and the name is a writable array.
    static int argc = 1;
    static char name[] = "mavu_qt_window_test";
    static char* argv[] = {name, nullptr};
    // The lambda runs on the first call only, and later calls get the same object. It is never
    // deleted, so the application outlives the windows that the tests make and destroy.
    static QtGui* instance = [] {
        // A platform chosen in the environment is kept. Qt reads the variable when the application
        // object is made, so it has to be set before create_application().
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* g = new QtGui(argc, argv);
        g->create_application();
        return g;
    }();
    return *instance;
}

// Handling one batch of events can post another, for example a layout pass after a text change.
// The second pass takes up what the first one left behind.
void process_events() {
    QApplication::processEvents();
    QApplication::processEvents();
}

// The pictures as the build puts them next to the program, or else in the sources.
std::optional<std::string> picture(const std::string& name) {
    // The macro stands inside braces, so it may expand to several comma-separated directories.
    // They are tried in order and the first one that holds the file wins.
    for (const char* dir : {MAVU_PICTURES_DIR}) {
        const auto path = std::filesystem::path(dir) / name;
        if (std::filesystem::exists(path)) return path.string();
    }
    return std::nullopt;
}

// Resources is filled by position: the loading picture, the logo as PNG, the logo as ICO, the
// microphone. A file that is not found goes in as nullopt, and the build has to cope with it.
Resources all_pictures() {
    return Resources{picture("loading.png"), picture("Mavu_logo.png"), picture("Mavu_logo.ico"),
                     picture("microphone.png")};
}

// GoogleTest makes a new fixture for each test, so each one gets its own window and a count from
// zero, while the application object is shared. Building is a separate step so that a test can
// choose the pictures or pass its own start callback.
class QtWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Qt ends the program when a widget is made before the application object, so this call
        // has to come before the window is created.
        gui();
        m_window = std::make_unique<QtMainWindow>();
    }
    void build(const Resources& pictures = all_pictures()) {
        m_window->build(pictures, [this] { ++m_started; });
    }
    Ui_MainWindow& ui() { return m_window->ui(); }
    QMainWindow& widget() { return m_window->widget(); }

    std::unique_ptr<QtMainWindow> m_window;
    // Counts the calls of the start callback given to build(); one build is expected to make it 1.
    int m_started = 0;
};

// A QString needs no application object, so this can be set up before main, ahead of the first
// gui() call.
const QString k_transparent = QString::fromLatin1(k_transparent_style);

TEST_F(QtWindowTest, WindowHasItsSizesFontTitleAndGradient) {
    build();
    EXPECT_EQ(widget().objectName(), "MainWindow");
    EXPECT_EQ(widget().size(), QSize(580, 790));
    EXPECT_EQ(widget().minimumSize(), QSize(475, 735));
    // QWIDGETSIZE_MAX is the limit Qt gives a widget by default, so this says that the window has
    // no maximum size of its own.
    EXPECT_EQ(widget().maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // family() gives the name that was asked for, not the font found for it, so this holds on a
    // machine without that font.
    EXPECT_EQ(widget().font().family(), "Comic Sans MS");
    EXPECT_EQ(widget().font().pointSize(), 16);
    EXPECT_FALSE(widget().autoFillBackground());
    EXPECT_EQ(widget().windowTitle(), "Mavu - Dozev Zavar Zavodedir");
    ASSERT_EQ(widget().centralWidget(), ui().centralwidget);
    EXPECT_EQ(ui().centralwidget->objectName(), "centralwidget");
    EXPECT_EQ(ui().centralwidget->styleSheet(),
              "background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:1, stop:0 "
              "rgba(173, 0, 255, 255), stop:1 rgba(253, 0, 243, 255));");
}

TEST_F(QtWindowTest, WindowCannotBeMadeSmallerThanItsMinimum) {
    build();
    widget().show();
    // Both sides are below the minimum of 475 by 735, so the width and the height each have to be
    // held back.
    widget().resize(300, 300);
    process_events();
    EXPECT_GE(widget().width(), 475);
    EXPECT_GE(widget().height(), 735);
    widget().hide();
}

// Layout order: each layout's widgets and sub-layouts by object name.
std::vector<QString> names_in(QLayout* layout) {
    std::vector<QString> names;
    for (int i = 0; i < layout->count(); ++i) {
        auto* item = layout->itemAt(i);
        // An item is a widget, a sub-layout or a spacer. A spacer adds no name, so the lists
        // compared below would not reveal one. A sub-layout adds only its own name; its contents
        // take a separate call.
        if (item->widget())
            names.push_back(item->widget()->objectName());
        else if (item->layout())
            names.push_back(item->layout()->objectName());
    }
    return names;
}

TEST_F(QtWindowTest, WidgetTreeIsInLayoutOrderWithTheDesignerNames) {
    build();
    ASSERT_EQ(ui().centralwidget->layout(), ui().verticalLayout_2);
    // "training" is a single entry here: the row widget that holds the progress bar and the Cancel
    // button.
    EXPECT_EQ(names_in(ui().verticalLayout_2),
              (std::vector<QString>{"horizontalLayout", "horizontalLayout_2", "training",
                                    "verticalLayout"}));
    EXPECT_EQ(names_in(ui().horizontalLayout),
              (std::vector<QString>{"label_18", "label_17", "label_16", "label_2", "label_10",
                                    "label_14", "label_7"}));
    EXPECT_EQ(names_in(ui().horizontalLayout_2),
              (std::vector<QString>{"label_9", "label", "label_8"}));
    EXPECT_EQ(names_in(ui().verticalLayout),
              (std::vector<QString>{"microphone", "label_3", "horizontalLayout_3"}));
    EXPECT_EQ(names_in(ui().horizontalLayout_3),
              (std::vector<QString>{"label_13", "label_4", "label_21"}));
    // These three members are not called after their object names. Each is the middle entry of its
    // list above: Output is "label" between label_9 and label_8, for example.
    EXPECT_EQ(ui().Output->objectName(), "label");
    EXPECT_EQ(ui().Mavu_think->objectName(), "label_3");
    EXPECT_EQ(ui().Said->objectName(), "label_4");
}

TEST_F(QtWindowTest, LayoutMarginsKeepTheDefaultsWhereNoneAreGiven) {
    build();
    const auto defaults = ui().verticalLayout_2->contentsMargins();
    // QMargins takes left, top, right, bottom, so (0, 10, 0, 30) means 10 above and 30 below.
    struct Row {
        QLayout* layout;
        QMargins margins;
    };
    // -1 in the designer means the style's default; a sub-layout's default is 0.
    const std::vector<Row> rows = {
        {ui().horizontalLayout, QMargins(0, 10, 0, 30)},
        {ui().horizontalLayout_2, QMargins(0, 0, 0, 0)},
        {ui().verticalLayout, QMargins(0, 30, 0, 20)},
        {ui().horizontalLayout_3, QMargins(0, 0, 0, 0)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.layout->contentsMargins(), row.margins)
            << row.layout->objectName().toStdString();
    // The outer layout's margins come from the style in use, so no exact number can be expected,
    // only that they were not set to 0.
    EXPECT_GT(defaults.left(), 0);
}

TEST_F(QtWindowTest, SpacerLabelsAreEmptyTransparentScaledAndCentred) {
    build();
    // The seven labels of the top row, then the outer two of each row that has a text panel in its
    // middle.
    for (QLabel* label :
         {ui().label_18, ui().label_17, ui().label_16, ui().label_2, ui().label_10, ui().label_14,
          ui().label_7, ui().label_9, ui().label_8, ui().label_13, ui().label_21}) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(label->styleSheet(), k_transparent);
        EXPECT_TRUE(label->text().isEmpty());
        EXPECT_TRUE(label->hasScaledContents());
        EXPECT_EQ(label->alignment(), Qt::AlignCenter);
        // Both sides are booleans: a label has a picture exactly when it is label_2, which shows
        // the logo. A picture on another label fails as much as a missing logo does.
        EXPECT_EQ(!label->pixmap(Qt::ReturnByValue).isNull(), label == ui().label_2);
    }
}

TEST_F(QtWindowTest, PanelsHaveTheirStylesWrappingAndMargins) {
    build();
    struct Row {
        QLabel* label;
        const char* style;
        bool scaled;
        bool wrap;
        int margin;
        const char* text;
    };
    const std::vector<Row> rows = {
        {ui().Output,
         "font-family: Comic Sans MS;\nfont-size: 40px;\nbackground-color: "
         "qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 rgba(255, 255, 255, 164), "
         "stop:1 rgba(255, 255, 255, 162));\nborder-radius: 20px;\npadding: 3px;",
         false, true, 30, "Wait a minute, I haven't said anything yet?"},
        {ui().Mavu_think,
         "font-family: Comic Sans MS;\nfont-size: 22px;\nbackground-color: "
         "qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 rgba(0, 0, 0, 0), stop:1 "
         "rgba(255, 255, 255, 0));",
         false, false, 0, "I think you said:"},
        {ui().Said,
         "font-family: Comic Sans MS;\nfont-size: 25px;\nbackground-color: "
         "qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 rgba(255, 255, 255, 164), "
         "stop:1 rgba(255, 255, 255, 162));\nborder-radius: 20px;",
         false, true, 25, "Oh, you haven't said anything yet, try to!"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label->objectName().toStdString());
        // One side is a std::string, so the characters are compared and not the pointers. Each
        // space and line break of the style sheet counts.
        EXPECT_EQ(row.label->styleSheet().toStdString(), row.style);
        EXPECT_EQ(row.label->hasScaledContents(), row.scaled);
        EXPECT_EQ(row.label->wordWrap(), row.wrap);
        // This is the label's own margin, separate from the padding in the style sheet: Output has
        // 30 here and 3px of padding there.
        EXPECT_EQ(row.label->margin(), row.margin);
        EXPECT_EQ(row.label->alignment(), Qt::AlignCenter);
        EXPECT_EQ(row.label->text().toStdString(), row.text);
    }
}

TEST_F(QtWindowTest, MicrophoneIsFaintWithItsPictureAndTooltip) {
    build();
    QLabel* mic = ui().microphone;
    EXPECT_EQ(mic->styleSheet(), k_transparent);
    EXPECT_TRUE(mic->text().isEmpty());
    EXPECT_FALSE(mic->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(mic->alignment(), Qt::AlignCenter);
    EXPECT_EQ(mic->toolTip(), "I am listening to you when microphone is visible");
    // The cast gives null when there is no effect or one of another kind, so the check has to stop
    // the test before the opacity is read.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(mic->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.1);
}

TEST_F(QtWindowTest, MissingPicturesLeaveTheirLabelsEmpty) {
    // Empty Resources stand for an installation without its pictures. The build still has to
    // finish and call the start callback.
    build(Resources{});
    EXPECT_TRUE(ui().label_2->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(ui().microphone->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(m_started, 1);
}

TEST_F(QtWindowTest, BuildingStartsTheListeningThreadOnceAfterTheTexts) {
    // This test passes its own callback instead of using the fixture's build(), because the text
    // has to be looked at from inside the call, at the moment the listening would start.
    m_window->build(all_pictures(), [this] {
        ++m_started;
        EXPECT_EQ(ui().Said->text(), "Oh, you haven't said anything yet, try to!");
    });
    // Without this count the test would also pass if the callback never ran, since the expectation
    // inside it would then be skipped.
    EXPECT_EQ(m_started, 1);
    ui().retranslateUi(&widget());  // a language change sets the texts again, nothing more
    EXPECT_EQ(m_started, 1);
}

TEST_F(QtWindowTest, ChangesFromAnotherThreadArriveQueuedAndInOrder) {
    build();
    auto& display = m_window->display();
    std::thread other([&] {
        display.show("first");
        display.microphone(1);
        display.said("What Time Is It");
        display.show("second");
        display.microphone(0);
    });
    // After the join all five calls have returned. The texts that are still unchanged below
    // therefore show that the calls were queued, not that they were late.
    other.join();
    // The caller did not wait: nothing has been applied before the GUI thread runs its events.
    EXPECT_EQ(ui().Output->text(), "Wait a minute, I haven't said anything yet?");
    // Kept only as an address to compare with. Setting a new effect on a widget deletes the old
    // one, so this must not be dereferenced after the events have run.
    auto* first_effect = ui().microphone->graphicsEffect();
    process_events();
    // Output got "first" and then "second", and the microphone 1 and then 0. The last values are
    // left only if the changes were applied in the order of the calls.
    EXPECT_EQ(ui().Output->text(), "second");
    EXPECT_EQ(ui().Said->text(), "What Time Is It");
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(ui().microphone->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(static_cast<QGraphicsEffect*>(effect), first_effect);  // a new effect each time
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.0);
}

// The voice training's bar and Cancel button: hidden until a training shows them, from any
// thread; Cancel calls the handler on the GUI thread.
TEST_F(QtWindowTest, TheTrainingsBarAndCancelShowOnlyWhileATrainingRuns) {
    build();
    // isVisible() is false for any child of a window that is not shown, so without this the check
    // that the row is hidden would prove nothing.
    widget().show();
    process_events();
    auto* row = widget().findChild<QWidget*>("training");
    auto* bar = widget().findChild<QProgressBar*>("training_progress");
    auto* cancel = widget().findChild<QPushButton*>("training_cancel");
    ASSERT_TRUE(row && bar && cancel);
    EXPECT_FALSE(row->isVisible());
    int cancels = 0;
    std::thread other([&] {
        // The handler refers to a local counter, so Cancel may be clicked only while this test
        // runs.
        m_window->set_cancel_handler([&cancels] { ++cancels; });
        m_window->show_training(0.4);
    });
    other.join();
    process_events();
    EXPECT_TRUE(row->isVisible());
    // The share is a fraction and the bar counts in percent, so 0.4 has to arrive as 40.
    EXPECT_EQ(bar->value(), 40);
    EXPECT_EQ(cancel->text(), "Cancel");
    // click() runs the connected code before it returns, so the count can be checked without
    // processing events.
    cancel->click();
    EXPECT_EQ(cancels, 1);
    // No share means that no training runs. That hides the row, whereas a share of 0 would still
    // be a running training.
    m_window->show_training(std::nullopt);
    process_events();
    EXPECT_FALSE(row->isVisible());
    widget().hide();
}

TEST_F(QtWindowTest, LongOutputTextWrapsOverSeveralLines) {
    build();
    // The window is not shown here, so the label may have no useful width yet. Both heights are
    // taken at this same width, so that only the text differs between them.
    const int width = ui().Output->width() > 0 ? ui().Output->width() : 400;
    // The height that the opening text needs, with the label's margin of 30 above and below
    // included.
    const int one_line = ui().Output->heightForWidth(width);
    m_window->display().show(
        "Python is a high-level, general-purpose programming language. Its design philosophy "
        "emphasizes code readability with the use of significant indentation.");
    process_events();
    EXPECT_GT(ui().Output->heightForWidth(width), 2 * one_line);
}

// A label shows all its text when its height holds the text's lines at its width.
void expect_whole_text_shown(QLabel* label, const char* what) {
    // The layout may give a label more height than its text needs, so only too little is a
    // failure.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()))
        << what << ": " << label->width() << " x " << label->height();
}

TEST_F(QtWindowTest, ALongPhraseShowsAllItsLinesInTheSaidPanelAtTheWindowsSizes) {
    build();
    m_window->show();
    const char* phrase =
        "Remind me to water the tomatoes and to call my grandmother about the birthday party on "
        "Saturday afternoon";
    m_window->display().said(phrase);
    // The starting size, the minimum size and a larger one. The phrase is set once before the
    // loop, so each resize has to lay out the same text again.
    for (const QSize size : {QSize(580, 790), QSize(475, 735), QSize(900, 1000)}) {
        widget().resize(size);
        process_events();
        // The size has to be exact: a panel that made room for its text by pushing the window
        // larger would pass the later check for the wrong reason.
        ASSERT_EQ(widget().size(), size);
        // The phrase takes three lines or more at this width, so this shows the fault.
        const QFontMetrics metrics(ui().Said->font());
        // The contents rectangle does not leave out the label's margin, so it is taken off on both
        // sides. With a margin of 25, a rectangle 400 wide leaves 350 for the text.
        const int text_width = ui().Said->contentsRect().width() - 2 * ui().Said->margin();
        // At the width of 900 the phrase may fit on fewer lines, so the line count is checked only
        // at the two narrower sizes.
        if (size.width() < 900) {
            // The height of 10000 is there so that the box does not limit the text and the result
            // is what the wrapped phrase really needs.
            EXPECT_GE(metrics.boundingRect(QRect(0, 0, text_width, 10000), Qt::TextWordWrap, phrase)
                          .height(),
                      3 * metrics.lineSpacing())
                << size.width();
        }
        expect_whole_text_shown(ui().Said, "Said");
    }
    // A short phrase gives the space back.
    m_window->display().said("What Time Is It");
    widget().resize(580, 790);
    process_events();
    expect_whole_text_shown(ui().Said, "Said");
    // Coming back from 900 by 1000, the window reaches its first size again only if the long
    // phrase left no larger minimum height behind.
    EXPECT_EQ(widget().size(), QSize(580, 790));
    m_window->hide();
    process_events();
}

TEST_F(QtWindowTest, ClosingHidesAndShowingAgainKeepsTheTexts) {
    build();
    int closed = 0;
    m_window->set_closed_handler([&] { ++closed; });
    m_window->show();
    m_window->display().show("It's 07:05:10");
    m_window->display().said("What Time Is It");
    process_events();
    ASSERT_TRUE(widget().isVisible());
    // close() returns true when the window accepts the close event. The handler runs within that
    // call, so the count is checked without processing events.
    EXPECT_TRUE(widget().close());
    EXPECT_FALSE(widget().isVisible());
    EXPECT_EQ(closed, 1);
    // The same window is shown again without another build, so the texts set before it was closed
    // are still there.
    m_window->show();
    process_events();
    EXPECT_TRUE(widget().isVisible());
    EXPECT_EQ(ui().Output->text(), "It's 07:05:10");
    EXPECT_EQ(ui().Said->text(), "What Time Is It");
    m_window->hide();
    process_events();
}

TEST(QtGui, TrayHasItsTooltipEntriesInOrderAndPicksThem) {
    auto& g = gui();
    std::vector<std::string> picked;
    TrayMenu menu{std::nullopt,
                  "Mavu - Dozev Zavar Zavodedir",
                  {"Open Mavu", "Info", "Help", "Open Support", "Quit"},
                  [&](const std::string& entry) { picked.push_back(entry); }};
    // The menu is passed by value, so menu.entries can still be compared below. The result is not
    // checked here: it is false without a system tray, yet the tray object and its menu are made
    // all the same.
    g.start_tray(menu);
    QSystemTrayIcon* tray = g.tray();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->toolTip(), "Mavu - Dozev Zavar Zavodedir");
    EXPECT_FALSE(tray->icon().isNull());  // the fallback icon without the icon file
    ASSERT_NE(tray->contextMenu(), nullptr);
    const auto actions = tray->contextMenu()->actions();
    // A separator would be an action too, so five actions also means that there is none.
    ASSERT_EQ(actions.size(), 5);
    for (int i = 0; i < actions.size(); ++i)
        EXPECT_EQ(actions[i]->text().toStdString(), menu.entries[static_cast<std::size_t>(i)]);
    // Actions 1 and 4 are Info and Quit. The handler gets the entry's text, not its position.
    actions[1]->trigger();
    actions[4]->trigger();
    EXPECT_EQ(picked, (std::vector<std::string>{"Info", "Quit"}));
}

// Qt's offscreen platform has no system tray, as a GNOME desktop without an indicator
// extension has none: the main window then carries the tray's menu.
TEST(QtGui, WithoutASystemTrayTheWindowCarriesTheTraysMenu) {
    auto& g = gui();
    // The rest holds only without a system tray. If QT_QPA_PLATFORM names a platform that has one,
    // the test stops here.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    std::vector<std::string> picked;
    TrayMenu menu{std::nullopt,
                  "Mavu - Dozev Zavar Zavodedir",
                  {"Open Mavu", "Info", "Help", "Open Support", "Quit"},
                  [&](const std::string& entry) { picked.push_back(entry); }};
    EXPECT_FALSE(g.start_tray(menu));
    // The tray is tried first, so by the time the window is made it is known that the window has
    // to carry the menu.
    g.create_main_window();
    const auto bar = g.main_window()->widget().menuBar()->actions();
    ASSERT_EQ(bar.size(), 1);
    // The ampersand is part of the text: Qt takes the letter after it as the menu's keyboard
    // shortcut.
    EXPECT_EQ(bar[0]->text(), "&Mavu");
    ASSERT_NE(bar[0]->menu(), nullptr);
    const auto actions = bar[0]->menu()->actions();
    ASSERT_EQ(actions.size(), 5);
    for (int i = 0; i < actions.size(); ++i)
        EXPECT_EQ(actions[i]->text().toStdString(), menu.entries[static_cast<std::size_t>(i)]);
    actions[4]->trigger();
    EXPECT_EQ(picked, std::vector<std::string>{"Quit"});
}

TEST(QtGui, SplashCarriesItsStyleAndMessagesAndClosesWithoutAWindow) {
    auto& g = gui();
    auto splash = g.show_splash(std::nullopt, "font-family: Comic Sans MS;\nfont-size: 20px;",
                                "Loading modules...");
    QSplashScreen* screen = nullptr;
    // show_splash() gives back only the Splash interface, so the widget is looked up among the
    // top-level windows. Only a visible one counts, which passes over a splash that was already
    // closed.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<QSplashScreen*>(w); s && s->isVisible()) screen = s;
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->styleSheet(), "font-family: Comic Sans MS;\nfont-size: 20px;");
    EXPECT_EQ(screen->message(), "Loading modules...");
    EXPECT_FALSE(screen->pixmap().isNull());  // a plain panel stands in for the picture
    splash->message("Getting everything ready 😊");
    EXPECT_EQ(screen->message(), QString::fromUtf8("Getting everything ready 😊"));
    splash->finish();
    process_events();
    EXPECT_FALSE(screen->isVisible());
}

// Each case: a file, the size asked for, and the width of the one picture read (0: none).
TEST(QtPictures, TheIconFileGivesTheOnePictureNearestTheSizeAndTheSuffixNamesTheFormat) {
    // A QPixmap needs the application object, and this test has no fixture to make it.
    gui();
    const QString ico = QString::fromStdString(*picture("Mavu_logo.ico"));  // 16 to 256 px
    const QString png = QString::fromStdString(*picture("Mavu_logo.png"));  // 256 px
    const auto dir = std::filesystem::temp_directory_path() / "mavu_qt_pictures_test";
    std::filesystem::create_directories(dir);
    // An icon file's bytes under a picture's suffix: read as a PNG, so not read at all.
    const auto misnamed = dir / "icon_named_png.png";
    // Overwriting lets the test start even if an earlier run was cut short and left its copy
    // behind; otherwise copy_file would throw.
    std::filesystem::copy_file(ico.toStdString(), misnamed,
                               std::filesystem::copy_options::overwrite_existing);
    struct Case {
        QString path;
        int size;
        int width;
    };
    // The size 40 is not stored in the icon file and gives the 48 pixel picture. 1 and 300 lie
    // outside its range and give the ends, 16 and 256. The PNG holds a single picture, so asking
    // for 64 still gives 256: nothing is scaled.
    const Case cases[] = {
        {ico, 64, 64},
        {ico, 40, 48},
        {ico, 16, 16},
        {ico, 1, 16},
        {ico, 300, 256},
        {png, 64, 256},
        {QString::fromStdString(misnamed.string()), 64, 0},
        {QString::fromStdString((dir / "missing.ico").string()), 64, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " at " + std::to_string(c.size));
        const QPixmap pixmap = icon_picture_file(c.path, c.size);
        EXPECT_EQ(pixmap.isNull() ? 0 : pixmap.width(), c.width);
    }
    EXPECT_TRUE(picture_file(QString::fromStdString(misnamed.string())).isNull());
    EXPECT_EQ(picture_file(png).width(), 256);
    std::filesystem::remove_all(dir);
}

TEST(QtGui, TrayAndWindowShowTheIconFilesOne64PixelPicture) {
    auto& g = gui();
    // The handler is left empty because no entry is triggered here.
    TrayMenu menu{picture("Mavu_logo.ico"), "Mavu", {"Quit"}, {}};
    g.start_tray(menu);
    ASSERT_NE(g.tray(), nullptr);
    // The icon file holds pictures from 16 to 256 pixels, but the icon is to carry just the one of
    // 64.
    EXPECT_EQ(g.tray()->icon().availableSizes(), QList<QSize>{QSize(64, 64)});
    g.set_window_icon(*picture("Mavu_logo.ico"));
    EXPECT_EQ(QApplication::windowIcon().availableSizes(), QList<QSize>{QSize(64, 64)});
}

}  // namespace
}  // namespace mavu::shell
