// Start-up paths that a script cannot reach: a working directory that cannot be listed, a log
// file that cannot be opened, a main window that fails while it is built, and an exit procedure
// on a desktop where the process cannot end itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>

#include "fake_microphone.h"
#include "platform/sim/sim_platform.h"
#include "shell/desktop_shell.h"
#include "shell/sim_shell.h"
#include "shell_fakes.h"

namespace mavu::shell {
namespace {

using testing::PassOnGui;
using testing::UnlistableFolder;

// A final line break adds no empty line, and an empty text gives an empty list, so the last
// element is the last event written.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The trace without its times.
std::vector<std::string> events_of(const std::string& trace) {
    auto lines = lines_of(trace);
    // Cuts up to the first tab: "12.5\tsaid\tHello" becomes "said\tHello". A line without a tab
    // stays whole, since npos + 1 wraps round to 0.
    for (auto& l : lines) l = l.substr(l.find('\t') + 1);
    return lines;
}

// Compares whole events, so an expected string needs each field, tabs included. Tests that know
// just the beginning of an event use rfind(prefix, 0) == 0 instead.
bool has(const std::vector<std::string>& events, const std::string& event) {
    return std::find(events.begin(), events.end(), event) != events.end();
}

// An absent event gets events.size(), which is past each real index. As the smaller side of a
// comparison it then fails, but as the larger side it passes, so has() is needed where presence
// matters.
std::ptrdiff_t index_of(const std::vector<std::string>& events, const std::string& event) {
    return std::find(events.begin(), events.end(), event) - events.begin();
}

// One run of the desktop shell on the simulated platform: the constructor parses the script, run()
// wires the parts, plays it and returns the trace as events. Meant for one run() per object, since
// the trace is not cleared.
class ShellRun {
  public:
    explicit ShellRun(const std::string& script_text) : m_sim(parse(script_text), m_trace) {
        // The test's name keeps the log files of different tests apart. A leftover file is removed
        // first because LogFile appends to what it finds.
        m_log_path = (std::filesystem::temp_directory_path() /
                      ("mavu_shell_test_" +
                       std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log"))
                         .string();
        std::filesystem::remove(m_log_path);
    }
    ~ShellRun() { std::filesystem::remove(m_log_path); }

    /// Runs start-up and the script; gui and folder default to the simulation's own.
    std::vector<std::string> run(std::function<Gui&(SimGui&)> wrap_gui = {},
                                 WorkingDirectory* folder = nullptr,
                                 std::optional<std::string> log_path = std::nullopt,
                                 VoiceTrainingParts* voice_training = nullptr) {
        // The console writes into the same trace as the simulation, which is what lets tests
        // compare the order of console lines with window, log and speech events.
        SimConsole console(m_sim.trace());
        SimFolder sim_folder({}, "");
        // The simulation's logger is passed as the second one, so a logged message also shows up
        // in the trace as a "log" event, provided the file could be attached.
        LogFile log(log_path.value_or(m_log_path), m_sim.services().log);
        SimGui sim_gui(m_sim);
        // The wrapper is returned by reference and used until run() ends, so the caller has to own
        // it outside the lambda, as the tests do with a unique_ptr.
        Gui& gui = wrap_gui ? wrap_gui(sim_gui) : sim_gui;
        DesktopShell desktop({m_sim.services(), &console, folder ? folder : &sim_folder, &log,
                              nullptr, &gui, Settings{}, nullptr, voice_training});
        // A script's tray line goes straight to the simulated toolkit, not through a wrapper. This
        // handler and the one below refer to the local sim_gui, so neither may be called after
        // run() has returned.
        m_sim.on_tray = [&sim_gui](const std::string& entry) { sim_gui.pick(entry); };
        m_menu_entries = [&sim_gui] { return sim_gui.menu().entries; };
        desktop.run();
        // Copied while sim_gui is still alive; menu_entries() then works after the run.
        m_entries = m_menu_entries();
        return events_of(m_trace.str());
    }
    std::string trace() const { return m_trace.str(); }
    const std::vector<std::string>& menu_entries() const { return m_entries; }

  private:
    // Static because it is called in the initialiser list, before the members it would otherwise
    // see are constructed.
    static sim::Script parse(const std::string& text) {
        std::istringstream in(text);
        return sim::parse_script(in);
    }
    // Must stay declared before m_sim: members are constructed in this order, and m_sim takes the
    // stream in its constructor.
    std::ostringstream m_trace;
    sim::SimPlatform m_sim;
    std::string m_log_path;
    std::function<std::vector<std::string>()> m_menu_entries;
    std::vector<std::string> m_entries;
};

const std::string k_address = "https://mavu.app/mavu/no-required-files/";

TEST(Startup, UnlistableWorkingDirectoryIsReportedAtEachLookAndStartUpGoesOn) {
    ShellRun run("hear hello\n");
    UnlistableFolder folder;
    const auto events = run.run({}, &folder);
    // The trace writes a line break inside a message as a backslash and an n, so each event stays
    // one line; hence the doubled backslashes in the expected texts.
    const std::string loading =
        "console\tYou don't have Mavu loading screen, please download it from Support website "
        "for the programm to operate fully - \\n" +
        k_address;
    const std::string required =
        "console\tYou don't have all required files! Please download them from website - \\n" +
        k_address;
    const std::string no_logs =
        "console\tYou don't have all required files! (No logs file) Please download them from "
        "website - \\n" +
        k_address;
    // Presence is asserted first because the comparisons below say little about events that are
    // absent.
    ASSERT_TRUE(has(events, loading));
    ASSERT_TRUE(has(events, required));
    ASSERT_TRUE(has(events, no_logs));
    EXPECT_LT(index_of(events, loading), index_of(events, "splash\tLoading modules..."));
    // The + 1 asks for direct neighbours: the support page opens right after the message that
    // sends the user there, and the folder's exception text is logged right after the message
    // about the log file.
    EXPECT_EQ(index_of(events, required) + 1, index_of(events, "open\t" + k_address));
    EXPECT_EQ(index_of(events, no_logs) + 1,
              index_of(events, "log\tDEBUG\tPermission denied: '.'"));
    // The pictures' own warnings need a listing; nothing was found, so the spoken warning comes.
    for (const auto& e : events) EXPECT_EQ(e.find("You don't have Mavu icon"), std::string::npos);
    EXPECT_TRUE(has(events,
                    "say\t215\tYou don't have all required files, download them from Mavu "
                    "support website"));
    EXPECT_TRUE(has(events, "window\tshown"));
}

TEST(Startup, LogFileThatCannotBeOpenedIsReportedAndLogsNothing) {
    ShellRun run("hear hello\n");
    const auto folder = std::filesystem::temp_directory_path();  // a folder is no file
    const auto events = run.run({}, nullptr, folder.string());
    EXPECT_TRUE(has(events,
                    "console\tYou don't have Mavu logs file, please download it from Support "
                    "website for the programm to operate fully - \\n" +
                        k_address));
    // A LogFile that is not attached passes nothing to its second logger either, so no event may
    // begin with "log". The phrase below shows that listening works all the same.
    for (const auto& e : events) EXPECT_NE(e.rfind("log\t", 0), 0u) << e;
    EXPECT_TRUE(has(events, "said\tHello"));
}

class FailingWindow final : public MainWindow {
  public:
    explicit FailingWindow(MainWindow& inner) : m_inner(inner) {}
    platform::StatusDisplay& display() override { return m_inner.display(); }
    void build(const Resources&, std::function<void()>) override {
        throw std::length_error("no room for the Output label");
    }
    void show() override { m_inner.show(); }
    void hide() override { m_inner.hide(); }
    void set_closed_handler(std::function<void()> c) override {
        m_inner.set_closed_handler(std::move(c));
    }
    void show_training(std::optional<double> share) override { m_inner.show_training(share); }
    void set_cancel_handler(std::function<void()> c) override {
        m_inner.set_cancel_handler(std::move(c));
    }

  private:
    MainWindow& m_inner;
};

class FailingWindowGui final : public PassOnGui {
  public:
    using PassOnGui::PassOnGui;
    MainWindow& create_main_window() override {
        // The shell receives a reference and goes on using the window after this call, so the
        // wrapper is kept as a member for the toolkit's lifetime.
        m_window = std::make_unique<FailingWindow>(m_inner.create_main_window());
        return *m_window;
    }

  private:
    std::unique_ptr<FailingWindow> m_window;
};

TEST(Startup, WindowThatFailsWhileBuiltIsLoggedWithItsTraceAndShown) {
    ShellRun run("hear hello\n");
    std::unique_ptr<FailingWindowGui> gui;
    // The return type has to be spelled out: a lambda without it would return the toolkit by
    // value, which does not fit a function returning Gui&.
    const auto events = run.run([&](SimGui& inner) -> Gui& {
        gui = std::make_unique<FailingWindowGui>(inner);
        return *gui;
    });
    // Searched by its beginning, because the message also carries a stack trace whose text differs
    // from build to build.
    const auto error = std::find_if(events.begin(), events.end(), [](const std::string& e) {
        return e.rfind("log\tERROR\t", 0) == 0;
    });
    ASSERT_NE(error, events.end());
    EXPECT_NE(error->find("Building the main window failed: std::length_error: no room for the "
                          "Output label"),
              std::string::npos);
    EXPECT_NE(error->find("Stack where it was caught"), std::string::npos);
    // Start-up went on and showed what there was; the listening thread never started.
    EXPECT_LT(index_of(events, *error), index_of(events, "window\tshown"));
    EXPECT_LT(index_of(events, "window\tshown"), index_of(events, "splash\tclosed"));
    // With no listening thread nothing is spoken, and the microphone is not set to the faint 0.1
    // either.
    for (const auto& e : events) EXPECT_NE(e.rfind("say\t", 0), 0u) << e;
    EXPECT_FALSE(has(events, "mic\t0.1"));
}

class EndlessGui final : public PassOnGui {
  public:
    using PassOnGui::PassOnGui;
    // Returning here makes the exit procedure go on to its last resort, the request to close the
    // console window.
    void end_process() override {}  // a desktop where the process cannot end itself
};

TEST(ExitProcedure, WhereTheProcessCannotEndItAsksToCloseTheConsole99Times) {
    // The pauses add up to 1 + 2 + ... + 98 = 4851 simulated seconds, so 5000 leaves room for all
    // 99 requests. Raising the number of requests needs a longer advance.
    ShellRun run("tray Quit\nadvance 5000\n");
    std::unique_ptr<EndlessGui> gui;
    run.run([&](SimGui& inner) -> Gui& {
        gui = std::make_unique<EndlessGui>(inner);
        return *gui;
    });
    std::vector<double> times;
    // Works on the raw trace, since events_of() would have removed the times; the number before
    // the first tab is the time in seconds.
    for (const auto& line : lines_of(run.trace()))
        if (line.find("\tconsole\t... \\n... \\n... \\nPlease close this window\\n... \\n... "
                      "\\n...") != std::string::npos)
            times.push_back(std::stod(line.substr(0, line.find('\t'))));
    ASSERT_EQ(times.size(), 99u);
    // One second after the first, two after the second, ... 98 before the last.
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], static_cast<double>(i), 1e-6) << i;
}

// A toolkit that closes its own windows (the desktop's): the exit procedure sends no chord, which
// could reach another program's window, and still ends the process.
class SelfClosingGui final : public PassOnGui {
  public:
    using PassOnGui::PassOnGui;
    // Returning true tells the exit procedure that the windows are dealt with. The counter shows
    // that it asked exactly once.
    bool close_own_windows() override {
        ++closed;
        return true;
    }
    int closed = 0;
};

TEST(ExitProcedure, AToolkitThatClosesItsOwnWindowsGetsNoKeyChord) {
    // The second phrase comes after Quit and ten more seconds. It must leave no event, which shows
    // that the run really ended and did not just fall silent.
    ShellRun run("hear Mavu say hello\ntray Quit\nadvance 10\nhear Mavu say never heard\n");
    std::unique_ptr<SelfClosingGui> gui;
    const auto events = run.run([&](SimGui& inner) -> Gui& {
        gui = std::make_unique<SelfClosingGui>(inner);
        return *gui;
    });
    EXPECT_EQ(gui->closed, 1);
    EXPECT_TRUE(has(events, "say\t215\tHave a good time!"));
    // The windows are shown again first, as on Windows; then the run ends there.
    EXPECT_EQ(events.back(), "windows\tshow\t1");
    for (const auto& e : events) EXPECT_EQ(e.rfind("hotkey", 0), std::string::npos) << e;
    EXPECT_FALSE(has(events, "said\tMavu Say Never Heard"));
}

// Quit while a worker speaks (a reminder that comes due during the exit procedure): the process
// ends in the middle of that reply, so the volumes it changed go back first.
TEST(ExitProcedure, QuitInTheMiddleOfAWorkersReplyPutsTheVolumesBack) {
    // The reminder is due after 2 seconds, while the exit procedure started by Quit is still under
    // way, so its reply overlaps the end of the process.
    ShellRun run("session Music\nhear Mavu remind me in 2 seconds\ntray Quit\nadvance 20\n");
    const auto events = run.run();
    // Counts from the end: 0 is the last event, and -1 means that no event begins with the prefix.
    const auto last_of = [&](const std::string& prefix) {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->rfind(prefix, 0) == 0) return it - events.rbegin();
        return std::ptrdiff_t{-1};
    };
    const auto reminder = index_of(events, "say\t215\tI am reminding you that2seconds ended");
    // index_of() gives the size for an absent event, so this also guards the index used below.
    ASSERT_LT(reminder, static_cast<std::ptrdiff_t>(events.size())) << run.trace();
    // The reply was under way, turned down and raised, when the exit procedure ended.
    EXPECT_EQ(events[reminder - 1], "endpoint\t-4.5434\t70") << run.trace();
    // Two events follow the last key chord, and the next two checks name them: the Music session
    // back at 1.00, then the endpoint back at 50 after the 70 it had for the reply.
    EXPECT_EQ(last_of("hotkey"), 2) << run.trace();
    EXPECT_EQ(events[events.size() - 2], "session\tMusic\t1.00") << run.trace();
    EXPECT_EQ(events.back(), "endpoint\t-8.4258\t50") << run.trace();
}

TEST(Tray, MenuHasItsEntriesInOrder) {
    // No voice training parts are passed, so the menu has five entries; with them a sixth appears,
    // as the voice training test below shows.
    ShellRun run("hear hello\n");
    const auto events = run.run();
    EXPECT_EQ(run.menu_entries(),
              (std::vector<std::string>{"Open Mavu", "Info", "Help", "Open Support", "Quit"}));
}

// Half a second of silence, a second of a voice-like tone at the level, half a second of silence.
std::vector<std::int16_t> reading(double level) {
    // At 16000 samples a second, 8000 zeros are half a second. With the 16000 samples of tone and
    // the 8000 zeros at the end, a reading has 32000 samples.
    std::vector<std::int16_t> s(8000, 0);
    // A square wave that changes sign every 40 samples, so one period takes 80 and the tone is
    // 16000 / 80 = 200 Hz. The level is its amplitude and must fit into 16 bits.
    for (int i = 0; i < 16000; ++i)
        s.push_back(static_cast<std::int16_t>(level * ((i / 40) % 2 ? 1 : -1)));
    s.resize(s.size() + 8000, 0);
    return s;
}

// The tray's voice training: the prompts in the window one at a time while the assistant's
// listening is held, then the training, then the listening again.
TEST(TrayVoiceTraining, PromptsShowInTheWindowWhileTheListeningIsHeld) {
    struct Case {
        const char* what;
        std::size_t good_readings;
        const char* last_shown;
        std::size_t trained_on;
    };
    const auto& prompts = platform::voice_training_prompts();
    for (const auto& c :
         {Case{"every prompt read", prompts.size(),
               "Voice training done: I listen with your voice profile from now on (/profile)",
               prompts.size()},
          Case{"the microphone closes half way", 3,
               "Voice training stopped, nothing was changed: the microphone closed", 0}}) {
        SCOPED_TRACE(c.what);
        ShellRun run("tray Train my voice…\nadvance 5\n");
        ListeningHold hold;
        bool held_while_training = false;
        std::size_t trained_on = 0;
        int checks = 0;
        VoiceTrainingParts parts{[&] {
                                     auto microphone =
                                         std::make_unique<test::FakeMicrophone>(&checks);
                                     microphone->phrases.push_back(reading(300));
                                     for (std::size_t i = 0; i < c.good_readings; ++i)
                                         microphone->phrases.push_back(reading(8000));
                                     return microphone;
                                 },
                                 [&](const std::vector<platform::VoiceRecording>& recordings,
                                     const platform::TrainingProgress& progress) {
                                     held_while_training = hold.held();
                                     trained_on = recordings.size();
                                     progress("60 % adapting the model");
                                     return std::string("/profile");
                                 },
                                 &hold};
        const auto events = run.run({}, nullptr, std::nullopt, &parts);
        const auto entries = run.menu_entries();
        ASSERT_EQ(entries.size(), 6u);
        EXPECT_EQ(entries[4], "Train my voice…");
        EXPECT_EQ(entries[5], "Quit");
        const std::string first = "show\t[....................] 0/" +
                                  std::to_string(prompts.size()) + "  Read: " + prompts[0].sentence;
        EXPECT_TRUE(has(events, first));
        EXPECT_TRUE(has(events, "show\t  That recording is too quiet; once more, please: " +
                                    prompts[0].sentence));
        EXPECT_LT(index_of(events, "window\tshown"), index_of(events, first));
        EXPECT_TRUE(has(events, std::string("show\t") + c.last_shown));
        EXPECT_EQ(trained_on, c.trained_on);
        EXPECT_EQ(held_while_training, c.trained_on > 0);
        EXPECT_FALSE(hold.held());
        // The bar starts empty, and is hidden when the training ends either way.
        EXPECT_LT(index_of(events, "training\t0 %"), index_of(events, first));
        EXPECT_EQ(has(events, "training\t80 %"), c.trained_on > 0);
        EXPECT_EQ(has(events, "training\t92 %"), c.trained_on > 0);
        EXPECT_GT(index_of(events, "training\thidden"),
                  index_of(events, std::string("show\t") + c.last_shown));
    }
}

// Cancel, pressed while a prompt is being recorded or while the model is adapted, ends the
// training there: the recordings are not trained on, or the trainer stops at its next step
// (before its profile is installed, so the previous one stays).
TEST(TrayVoiceTraining, CancelEndsTheTrainingWhereItIs) {
    struct Case {
        const char* what;
        std::size_t cancel_at_capture;  // 0: during the adaptation
        std::size_t captures;
        bool trainer_called;
    };
    const auto& prompts = platform::voice_training_prompts();
    for (const auto& c : {Case{"while the third prompt is recorded", 3, 3, false},
                          Case{"while the model is adapted", 0, prompts.size(), true}}) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> cancelled{false};
        // A microphone where the user presses Cancel during the given capture: the capture
        // then ends interrupted.
        class CancellingMicrophone final : public platform::Microphone {
          public:
            CancellingMicrophone(std::atomic<bool>& cancelled, std::size_t at)
                : m_cancelled(cancelled), m_at(at) {}
            void check() override {}
            std::vector<std::int16_t> capture() override {
                if (++captures == m_at) {
                    m_cancelled = true;
                    throw platform::CaptureInterrupted();
                }
                return reading(8000);
            }
            unsigned sample_rate() const override { return 16000; }
            std::size_t captures = 0;

          private:
            std::atomic<bool>& m_cancelled;
            std::size_t m_at;
        } microphone(cancelled, c.cancel_at_capture);
        bool trainer_called = false;
        bool trainer_went_on = false;
        std::vector<double> shares;
        const TrainingControl control{[&shares](double share) { shares.push_back(share); },
                                      &cancelled};
        EXPECT_THROW(read_prompts_and_train(
                         microphone, prompts,
                         [&](const std::vector<platform::VoiceRecording>&,
                             const platform::TrainingProgress& progress) {
                             trainer_called = true;
                             progress("30 % listening to the recordings");
                             cancelled = true;
                             progress("60 % adapting the model");
                             trainer_went_on = true;
                             return std::string("/profile");
                         },
                         [](const std::string&) {}, control),
                     TrainingCancelled);
        EXPECT_EQ(microphone.captures, c.captures);
        EXPECT_EQ(trainer_called, c.trainer_called);
        EXPECT_FALSE(trainer_went_on);
        ASSERT_FALSE(shares.empty());
        EXPECT_DOUBLE_EQ(shares.front(), 0.0);
        EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    }
}

}  // namespace
}  // namespace mavu::shell
