#pragma once
// Test doubles around the simulation's shell parts: a toolkit that passes every call on to
// another one but lets a test change one behaviour, and a working directory that cannot be
// listed.

#include <functional>
#include <stdexcept>

#include "shell/shell_parts.h"

namespace mavu::shell::testing {

class PassOnGui : public Gui {
  public:
    explicit PassOnGui(Gui& inner) : m_inner(inner) {}
    void create_application() override { m_inner.create_application(); }
    std::unique_ptr<Splash> show_splash(const std::optional<std::string>& picture,
                                        const std::string& style,
                                        const std::string& message) override {
        return m_inner.show_splash(picture, style, message);
    }
    bool start_tray(TrayMenu menu) override { return m_inner.start_tray(std::move(menu)); }
    void set_window_icon(const std::string& path) override { m_inner.set_window_icon(path); }
    void set_quit_on_last_window_closed(bool quit) override {
        m_inner.set_quit_on_last_window_closed(quit);
    }
    MainWindow& create_main_window() override { return m_inner.create_main_window(); }
    int run() override { return m_inner.run(); }
    void quit() override { m_inner.quit(); }
    bool close_own_windows() override { return m_inner.close_own_windows(); }
    void end_process() override { m_inner.end_process(); }

  protected:
    Gui& m_inner;
};

class UnlistableFolder final : public WorkingDirectory {
  public:
    std::vector<std::string> entries() override {
        throw std::runtime_error("Permission denied: '.'");
    }
    std::string path_of(const std::string& name) override { return name; }
};

}  // namespace mavu::shell::testing
