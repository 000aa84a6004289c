// The Windows platform's assembly: every service is there, the real ones where this build has
// them, and each missing one said once in the log.

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>

#include "platform/errors.h"
#include "platform/native.h"
#include "platform/net/geolocation_http.h"
#include "platform/net/http_probe.h"
#include "platform/net/speedtest_http.h"
#include "platform/net/translation_http.h"
#include "platform/net/wikipedia_http.h"
#include "platform/win/battery_win.h"
#include "platform/win/brightness_win.h"
#include "platform/win/input_win.h"
#include "platform/win/notifier_win.h"
#include "platform/win/windows_win.h"

namespace mavu::platform {
namespace {

// Keeps the messages in the order they arrive and drops the level, so a test can count lines by
// their text. The lock lets services write from several threads at once.
class ListLog final : public Logger {
  public:
    void write(Level, const std::string& message) override {
        std::lock_guard lock(m_mutex);
        lines.push_back(message);
    }
    std::vector<std::string> lines;

  private:
    std::mutex m_mutex;
};

// Does nothing with what it is given; it is here because make_native_platform refuses options
// without a display.
class NoDisplay final : public StatusDisplay {
  public:
    void show(const std::string&) override {}
    void said(const std::string&) override {}
    void microphone(double) override {}
};

TEST(WinPlatform, EveryServiceIsSetAndTheDesktopOnesAreReal) {
    // The log and the display are declared before the platform and so outlive it: the options hold
    // only pointers to them.
    ListLog log;
    NoDisplay display;
    NativeOptions options;
    options.log = &log;
    options.display = &display;
    const auto native = make_native_platform(options);
    Platform& p = native->services();
    // Pointers of unrelated types become const void* so that one loop can check them all. A
    // failure prints the index, counted from zero: 4 is the recogniser, 8 the input.
    const void* services[] = {
        p.clock,      p.random,   p.log,        p.display,     p.recogniser,   p.speech,
        p.sessions,   p.endpoint, p.input,      p.notifier,    p.browser,      p.processes,
        p.sound,      p.battery,  p.brightness, p.geolocation, p.encyclopedia, p.translator,
        p.speed_test, p.http,     p.files,      p.shortcuts,   p.windows};
    for (std::size_t i = 0; i < std::size(services); ++i) EXPECT_NE(services[i], nullptr) << i;
    // dynamic_cast gives null for an object of another class, so these lines tell the real service
    // from one that merely fills the place.
    EXPECT_NE(dynamic_cast<win::SendInputInput*>(p.input), nullptr);
    EXPECT_NE(dynamic_cast<win::Win32WindowSearch*>(p.windows), nullptr);
    EXPECT_NE(dynamic_cast<win::BalloonNotifier*>(p.notifier), nullptr);
    EXPECT_NE(dynamic_cast<win::PowerStatusBattery*>(p.battery), nullptr);
    EXPECT_NE(dynamic_cast<win::FadingBrightness*>(p.brightness), nullptr);
    EXPECT_FALSE(native->has_speech());
    EXPECT_FALSE(native->has_master_volume());
    // Missing services say so once each, and fail with the reason when used.
    int speech_lines = 0;
    // Searching backwards from position 0 can match only at the start of the line, so "speech: "
    // further in is not counted. Each match adds 1, the others 0.
    for (const auto& line : log.lines) speech_lines += line.rfind("speech: ", 0) == 0;
    EXPECT_EQ(speech_lines, 1);
    EXPECT_THROW(p.speech->speak("hello"), std::runtime_error);
    // Caught by hand because the text matters as well as the type. No hosts were set in the
    // options, which is the reason the message must give; a call that returns normally reaches
    // ADD_FAILURE.
    try {
        p.translator->translate("de", "hello");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the translation service is not available: no host is set for it");
    }
    EXPECT_THROW(p.recogniser->listen(), OsError);
}

// With the services' hosts given, the clients are the real ones over WinHTTP.
TEST(WinPlatform, TheOnlineClientsAreRealWhereTheirHostsAreSet) {
    ListLog log;
    NoDisplay display;
    NativeOptions options;
    options.log = &log;
    options.display = &display;
    // The casts below look only at the type of each client, so no host has to answer for them.
    options.hosts = {"http://127.0.0.1:1", "http://127.0.0.1:1", "", "http://127.0.0.1:1",
                     "http://127.0.0.1:1"};
    const auto native = make_native_platform(options);
    Platform& p = native->services();
    EXPECT_NE(dynamic_cast<net::GeolocationHttp*>(p.geolocation), nullptr);
    EXPECT_NE(dynamic_cast<net::TranslatorHttp*>(p.translator), nullptr);
    EXPECT_NE(dynamic_cast<net::WikipediaHttp*>(p.encyclopedia), nullptr);
    EXPECT_NE(dynamic_cast<net::SpeedTestHttp*>(p.speed_test), nullptr);
    EXPECT_NE(dynamic_cast<net::HttpProbeHttp*>(p.http), nullptr);
    // Nothing listens on port 1: the probe says there is no answer, through WinHTTP.
    EXPECT_THROW(p.http->get("http://127.0.0.1:1/", 2), NoAnswer);
}

TEST(WinPlatform, ALogAndADisplayAreRequired) {
    ListLog log;
    NoDisplay display;
    NativeOptions options;
    options.log = &log;
    EXPECT_THROW(make_native_platform(options), std::invalid_argument);
    // Cleared again so that the second call lacks the log alone, as the first lacked the display
    // alone.
    options.log = nullptr;
    options.display = &display;
    EXPECT_THROW(make_native_platform(options), std::invalid_argument);
}

}  // namespace
}  // namespace mavu::platform
