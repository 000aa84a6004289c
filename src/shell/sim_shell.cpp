#include "shell/sim_shell.h"

#include <algorithm>
#include <array>
#include <thread>

#include "platform/errors.h"
#include "shell/tee_display.h"

namespace mavu::shell {
namespace {

constexpr std::array<const char*, 4> k_pictures = {"loading.png", "Mavu_logo.ico", "Mavu_logo.png",
                                                   "microphone.png"};

class SimSplash final : public Splash {
  public:
    SimSplash(sim::Trace& trace, std::unique_ptr<Splash> mirror)
        : m_trace(trace), m_mirror(std::move(mirror)) {}
    void message(const std::string& text) override {
        m_trace.line("splash", {text});
        if (m_mirror) m_mirror->message(text);
    }
    void finish() override {
        m_trace.line("splash", {"closed"});
        if (m_mirror) m_mirror->finish();
    }

  private:
    sim::Trace& m_trace;
    std::unique_ptr<Splash> m_mirror;
};

}  // namespace

// The window of the trace: `window shown` / `window hidden` when its visibility changes; its
// labels are the platform's traced display.
class SimMainWindow final : public MainWindow {
  public:
    SimMainWindow(sim::Trace& trace, platform::StatusDisplay& traced, MainWindow* mirror)
        : m_trace(trace),
          m_traced(traced),
          m_mirror(mirror),
          m_display(traced, mirror ? &mirror->display() : nullptr) {}

    platform::StatusDisplay& display() override { return m_display; }

    void build(const Resources& pictures, std::function<void()> start_listening) override {
        // The mirror builds its own widgets with their first texts; the trace records them once.
        if (m_mirror) m_mirror->build(pictures, {});
        m_traced.microphone(k_first_microphone_opacity);
        m_traced.show(k_first_output);
        m_traced.said(k_first_said);
        start_listening();
    }
    void show() override { set_visible(true); }
    void hide() override { set_visible(false); }
    // The mirror's closing comes back through the script's route (SimGui), as close-window
    // does; the shell's handler is reached from there.
    void set_closed_handler(std::function<void()>) override {}
    // The training's bar is traced as the share done in whole percent.
    void show_training(std::optional<double> share) override {
        m_trace.line("training",
                     {share ? std::to_string(static_cast<int>(*share * 100 + 0.5)) + " %"
                            : std::string("hidden")});
        if (m_mirror) m_mirror->show_training(share);
    }
    void set_cancel_handler(std::function<void()> cancel) override {
        if (m_mirror) m_mirror->set_cancel_handler(std::move(cancel));
    }

  private:
    void set_visible(bool visible) {
        // Only a change is traced: a hide before the first show, or a second show in a row, adds
        // no line. The mirror still gets each call.
        if (m_visible != visible) m_trace.line("window", {visible ? "shown" : "hidden"});
        m_visible = visible;
        if (m_mirror) visible ? m_mirror->show() : m_mirror->hide();
    }

    sim::Trace& m_trace;
    platform::StatusDisplay& m_traced;
    MainWindow* m_mirror;
    TeeDisplay m_display;
    bool m_visible = false;
};

void SimConsole::print(const std::string& text) {
    m_trace.line("console", {text});
}

SimFolder::SimFolder(std::set<std::string> missing, std::string base)
    : m_missing(std::move(missing)), m_base(std::move(base)) {}

std::vector<std::string> SimFolder::entries() {
    std::vector<std::string> names;
    // With microphone.png missing, the other three come back in the order of k_pictures; the disk
    // is not looked at.
    for (const char* name : k_pictures)
        if (!m_missing.count(name)) names.emplace_back(name);
    return names;
}

std::string SimFolder::path_of(const std::string& name) {
    // An empty base must not leave a leading slash: loading.png would become /loading.png, a file
    // in the root folder.
    return m_base.empty() ? name : m_base + "/" + name;
}

SimGui::SimGui(sim::SimPlatform& sim, Gui* mirror) : m_sim(sim), m_mirror(mirror) {}

SimGui::~SimGui() = default;

void SimGui::create_application() {
    if (m_mirror) m_mirror->create_application();
}

std::unique_ptr<Splash> SimGui::show_splash(const std::optional<std::string>& picture,
                                            const std::string& style, const std::string& message) {
    m_sim.trace().line("splash", {message});
    return std::make_unique<SimSplash>(
        m_sim.trace(), m_mirror ? m_mirror->show_splash(picture, style, message) : nullptr);
}

bool SimGui::start_tray(TrayMenu menu) {
    // The copy is taken before pick is replaced below, so it keeps the shell's own handler. With
    // the injecting one, a pick would only inject another directive instead of reaching the shell.
    m_menu = menu;
    if (!m_mirror) return true;
    // A real pick reaches the assistant the way the script's `tray` directive does.
    menu.pick = [this](const std::string& entry) { m_sim.inject(sim::Tray{entry}); };
    return m_mirror->start_tray(std::move(menu));
}

void SimGui::set_window_icon(const std::string& path) {
    if (m_mirror) m_mirror->set_window_icon(path);
}

void SimGui::set_quit_on_last_window_closed(bool quit) {
    if (m_mirror) m_mirror->set_quit_on_last_window_closed(quit);
}

MainWindow& SimGui::create_main_window() {
    MainWindow* mirror = m_mirror ? &m_mirror->create_main_window() : nullptr;
    m_window = std::make_unique<SimMainWindow>(m_sim.trace(), *m_sim.services().display, mirror);
    if (mirror) mirror->set_closed_handler([this] { m_sim.inject(sim::CloseWindow{}); });
    return *m_window;
}

int SimGui::run() {
    auto& clock = m_sim.clock();
    if (!m_mirror) {
        clock.run_until_finished("listening");
        return 0;
    }
    clock.set_open(true);
    clock.set_real_time(true);
    m_sim.keep_listening();
    // The mirror's event loop holds the calling thread, so the clock needs another. Either side
    // may end first: a finished clock quits the mirror, and an ended event loop stops the clock,
    // without which the join could wait forever.
    std::thread dispatcher([this, &clock] {
        clock.run_until_finished("listening");
        m_mirror->quit();
    });
    const int result = m_mirror->run();
    clock.stop_run();  // the event loop ended first: the run ends with it
    dispatcher.join();
    return result;
}

void SimGui::quit() {
    // The mirror is not told here; the dispatcher in run quits it once the clock's run has
    // returned.
    m_sim.clock().stop_run();
}

void SimGui::end_process() {
    m_sim.clock().stop_run();
    // The run is over: this task waits until it is dropped with the others.
    m_sim.clock().block_current();
}

void SimGui::pick(const std::string& entry) {
    if (!m_menu.pick) return;
    if (std::find(m_menu.entries.begin(), m_menu.entries.end(), entry) == m_menu.entries.end())
        return;
    m_menu.pick(entry);
}

}  // namespace mavu::shell
