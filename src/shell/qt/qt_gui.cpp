#include "shell/qt/qt_gui.h"

#include <QtCore/QMetaObject>
#include <QtGui/QCloseEvent>
#include <QtGui/QIcon>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplashScreen>
#include <QtWidgets/QSystemTrayIcon>
#include <chrono>
#include <thread>

namespace mavu::shell {
namespace {

constexpr int k_icon_size = 64;

QString qstring(const std::string& text) {
    return QString::fromStdString(text);
}

// The window's gradient, for a splash screen without its picture and a tray without its icon.
QPixmap gradient_pixmap(int width, int height) {
    QPixmap pixmap(width, height);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(173, 0, 255));
    gradient.setColorAt(1, QColor(253, 0, 243));
    painter.fillRect(pixmap.rect(), gradient);
    return pixmap;
}

class QtSplash final : public Splash {
  public:
    QtSplash(const std::optional<std::string>& picture, const std::string& style,
             const std::string& message, std::function<QWidget*()> main_window)
        : m_main_window(std::move(main_window)) {
        QPixmap pixmap;
        if (picture) pixmap = picture_file(qstring(*picture));
        // Without its picture the splash is still a visible panel that carries the messages.
        if (pixmap.isNull()) pixmap = gradient_pixmap(480, 270);
        m_splash = std::make_unique<QSplashScreen>(pixmap);
        m_splash->setStyleSheet(qstring(style));
        m_splash->show();
        this->message(message);
    }
    void message(const std::string& text) override {
        m_splash->showMessage(qstring(text), Qt::AlignHCenter | Qt::AlignBottom, Qt::white);
        QApplication::processEvents();
    }
    void finish() override {
        if (QWidget* window = m_main_window())
            m_splash->finish(window);
        else
            m_splash->close();
    }

  private:
    std::function<QWidget*()> m_main_window;
    std::unique_ptr<QSplashScreen> m_splash;
};

}  // namespace

void MavuWindow::closeEvent(QCloseEvent* event) {
    // The program goes on without a visible window; the tray brings it back.
    QMainWindow::closeEvent(event);
    if (event->isAccepted() && closed) closed();
}

QtMainWindow::QtMainWindow() : m_window(std::make_unique<MavuWindow>()) {}

QtMainWindow::~QtMainWindow() = default;

void QtMainWindow::build(const Resources& pictures, std::function<void()> start_listening) {
    if (pictures.logo) m_ui.logo_picture = qstring(*pictures.logo);
    if (pictures.microphone) m_ui.microphone_picture = qstring(*pictures.microphone);
    m_ui.start_listening = std::move(start_listening);
    m_ui.setupUi(m_window.get());
    build_training_row();
}

void QtMainWindow::build_training_row() {
    // Under the Output panel; hidden, it takes no room, so the window looks as designed.
    m_training = new QWidget(m_ui.centralwidget);
    m_training->setObjectName("training");
    auto* row = new QHBoxLayout(m_training);
    m_training_bar = new QProgressBar(m_training);
    m_training_bar->setObjectName("training_progress");
    m_training_bar->setRange(0, 100);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_training);
    cancel->setObjectName("training_cancel");
    QObject::connect(cancel, &QPushButton::clicked, m_window.get(), [this] {
        if (m_cancel) m_cancel();
    });
    row->addWidget(m_training_bar, 1);
    row->addWidget(cancel);
    m_training->hide();
    const int output_row = m_ui.verticalLayout_2->indexOf(m_ui.horizontalLayout_2);
    m_ui.verticalLayout_2->insertWidget(output_row + 1, m_training);
}

void QtMainWindow::show_training(std::optional<double> share) {
    post([this, share] {
        if (!m_training) return;
        if (share) m_training_bar->setValue(static_cast<int>(*share * 100 + 0.5));
        m_training->setVisible(share.has_value());
    });
}

void QtMainWindow::set_cancel_handler(std::function<void()> cancel) {
    post([this, cancel = std::move(cancel)] { m_cancel = cancel; });
}

void QtMainWindow::post(std::function<void()> change) {
    // Queued even on the GUI thread itself, so every change keeps its place in the order.
    QMetaObject::invokeMethod(m_window.get(), std::move(change), Qt::QueuedConnection);
}

void QtMainWindow::show() {
    post([this] { m_window->show(); });
}

void QtMainWindow::hide() {
    post([this] { m_window->hide(); });
}

void QtMainWindow::set_closed_handler(std::function<void()> closed) {
    m_window->closed = std::move(closed);
}

void QtMainWindow::show(const std::string& text) {
    post([this, text = qstring(text)] {
        if (m_ui.Output) m_ui.Output->setText(text);
    });
}

void QtMainWindow::said(const std::string& text) {
    post([this, text = qstring(text)] {
        if (m_ui.Said) m_ui.Said->setText(text);
    });
}

void QtMainWindow::microphone(double opacity) {
    post([this, opacity] {
        if (!m_ui.microphone) return;
        // A new effect each time; the label deletes the one it had.
        m_ui.microphone_opacity = new QGraphicsOpacityEffect(m_ui.microphone);
        m_ui.microphone_opacity->setOpacity(opacity);
        m_ui.microphone->setGraphicsEffect(m_ui.microphone_opacity);
    });
}

QtGui::QtGui(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

QtGui::~QtGui() {
    // The widgets go before the application object.
    m_tray.reset();
    m_menu.reset();
    m_window.reset();
}

void QtGui::create_application() {
    // The widgets paint without OpenGL; loading the GL drivers would cost start-up time and
    // memory for nothing. A user's own setting stays.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
}

std::unique_ptr<Splash> QtGui::show_splash(const std::optional<std::string>& picture,
                                           const std::string& style, const std::string& message) {
    return std::make_unique<QtSplash>(picture, style, message, [this]() -> QWidget* {
        return m_window ? &m_window->widget() : nullptr;
    });
}

bool QtGui::start_tray(TrayMenu menu) {
    m_tray_menu = std::move(menu);
    m_tray_shown = QSystemTrayIcon::isSystemTrayAvailable();
    m_menu = std::make_unique<QMenu>();
    for (const auto& entry : m_tray_menu.entries) {
        QAction* action = m_menu->addAction(qstring(entry));
        QObject::connect(action, &QAction::triggered, [this, entry] {
            if (m_tray_menu.pick) m_tray_menu.pick(entry);
        });
    }
    QIcon icon;
    if (m_tray_menu.icon) icon = icon_file(*m_tray_menu.icon);
    if (icon.isNull()) icon = QIcon(gradient_pixmap(64, 64));
    m_tray = std::make_unique<QSystemTrayIcon>(icon);
    m_tray->setToolTip(qstring(m_tray_menu.tooltip));
    m_tray->setContextMenu(m_menu.get());
    // Shown all the same: Qt puts it in a tray that appears later.
    m_tray->show();
    return m_tray_shown;
}

void QtGui::set_window_icon(const std::string& path) {
    QApplication::setWindowIcon(icon_file(path));
}

// The tray and the window show the same picture, decoded once: the icon file's 64-pixel one.
// Scaled down it serves a tray of any size; with all seven of the file's sizes the window
// manager's copy of the window icon alone took 0.9 MB.
QIcon QtGui::icon_file(const std::string& path) {
    if (path != m_icon_path) {
        const QPixmap picture = icon_picture_file(qstring(path), k_icon_size);
        m_icon = picture.isNull() ? QIcon() : QIcon(picture);
        m_icon_path = path;
    }
    return m_icon;
}

void QtGui::set_quit_on_last_window_closed(bool quit) {
    QApplication::setQuitOnLastWindowClosed(quit);
}

MainWindow& QtGui::create_main_window() {
    m_window = std::make_unique<QtMainWindow>();
    if (!m_tray_shown) add_menu_to_window();
    return *m_window;
}

// Without a tray the window is the way in and out: it carries the tray's entries.
void QtGui::add_menu_to_window() {
    QMenu* menu = m_window->widget().menuBar()->addMenu(QStringLiteral("&Mavu"));
    for (const auto& entry : m_tray_menu.entries) {
        QAction* action = menu->addAction(qstring(entry));
        QObject::connect(action, &QAction::triggered, [this, entry] {
            if (m_tray_menu.pick) m_tray_menu.pick(entry);
        });
    }
}

int QtGui::run() {
    return m_app->exec();
}

void QtGui::quit() {
    QMetaObject::invokeMethod(
        m_app.get(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

bool QtGui::close_own_windows() {
    if (m_window) m_window->hide();
    QMetaObject::invokeMethod(
        m_app.get(),
        [this] {
            if (m_tray) m_tray->hide();
        },
        Qt::QueuedConnection);
    return true;
}

void QtGui::end_process() {
    quit();
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace mavu::shell
