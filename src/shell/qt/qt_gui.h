#pragma once
// The shell parts in Qt 5 Widgets: application object, splash screen, main window and tray icon.

#include <QtGui/QIcon>
#include <QtWidgets/QMainWindow>
#include <functional>
#include <memory>

#include "shell/qt/main_window_ui.h"
#include "shell/shell_parts.h"

class QApplication;
class QProgressBar;
class QSystemTrayIcon;
class QMenu;

namespace mavu::shell {

/// The main window widget: closing it hides it and tells the handler.
class MavuWindow final : public QMainWindow {
    Q_OBJECT
  public:
    std::function<void()> closed;

  protected:
    void closeEvent(QCloseEvent* event) override;
};

/// The main window. Its display and show/hide may be used from any thread: each change is
/// queued to the GUI thread and applied there in the order asked; the caller does not wait.
class QtMainWindow final : public MainWindow, private platform::StatusDisplay {
  public:
    QtMainWindow();
    ~QtMainWindow() override;

    platform::StatusDisplay& display() override { return *this; }
    void build(const Resources& pictures, std::function<void()> start_listening) override;
    void show() override;
    void hide() override;
    void set_closed_handler(std::function<void()> closed) override;
    void show_training(std::optional<double> share) override;
    void set_cancel_handler(std::function<void()> cancel) override;

    MavuWindow& widget() { return *m_window; }
    Ui_MainWindow& ui() { return m_ui; }

  private:
    void show(const std::string& text) override;
    void said(const std::string& text) override;
    void microphone(double opacity) override;
    void post(std::function<void()> change);
    void build_training_row();

    std::unique_ptr<MavuWindow> m_window;
    Ui_MainWindow m_ui;
    // The training's row, made with the window and hidden until a training shows it; the
    // window owns the widgets.
    QWidget* m_training = nullptr;
    QProgressBar* m_training_bar = nullptr;
    std::function<void()> m_cancel;
};

class QtGui final : public Gui {
  public:
    /// argc and argv go to the application object and must outlive it.
    QtGui(int& argc, char** argv);
    ~QtGui() override;

    void create_application() override;
    std::unique_ptr<Splash> show_splash(const std::optional<std::string>& picture,
                                        const std::string& style,
                                        const std::string& message) override;
    /// Shows the icon where the desktop has a system tray; where it has none, the main window
    /// gets the menu as a menu of its own ("Mavu") and false is returned.
    bool start_tray(TrayMenu menu) override;
    void set_window_icon(const std::string& path) override;
    void set_quit_on_last_window_closed(bool quit) override;
    MainWindow& create_main_window() override;
    int run() override;
    void quit() override;
    /// Hides the main window and the tray icon; true. No key chord is sent: on an X desktop the
    /// window that has the focus next may belong to another program.
    bool close_own_windows() override;
    /// Quits the event loop and parks the calling thread; the caller of run() ends the process.
    void end_process() override;

    QtMainWindow* main_window() { return m_window.get(); }
    QSystemTrayIcon* tray() { return m_tray.get(); }

  private:
    int& m_argc;
    char** m_argv;
    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<QtMainWindow> m_window;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    TrayMenu m_tray_menu;
    bool m_tray_shown = true;
    void add_menu_to_window();
    QIcon icon_file(const std::string& path);
    QIcon m_icon;
    std::string m_icon_path;
};

}  // namespace mavu::shell
