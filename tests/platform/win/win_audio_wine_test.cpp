// What the system itself does, run for real (under wine here, where SAPI has its own default
// voice only and no output device is there): COM on the services' threads, the system's
// messages for failures, SAPI's objects and voice category, Core Audio's device lookup.

#include <gtest/gtest.h>

#include <sperror.h>

#include <cstdlib>
#include <future>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/win/audio_sessions_core_audio.h"
#include "platform/win/com_thread.h"
#include "platform/win/master_endpoint_core_audio.h"
#include "platform/win/speech_sapi.h"

namespace mavu::testing {
namespace {

using platform::win::ComError;
using platform::win::ComThread;

std::wstring utf16_english_voice() {
    return platform::win::utf16_of(platform::k_english_voice);
}

TEST(ComThread, RunsWorkInOrderInTheMultithreadedApartmentOfItsOwnThread) {
    ComThread thread;
    const auto apartment = thread.run([] {
        APTTYPE type{};
        APTTYPEQUALIFIER qualifier{};
        EXPECT_EQ(CoGetApartmentType(&type, &qualifier), S_OK);
        return type;
    });
    EXPECT_EQ(apartment, APTTYPE_MTA);
    // Work from several threads runs on the one thread, one request after the other.
    std::set<std::thread::id> ran_on;
    std::vector<int> order;
    std::vector<std::future<void>> callers;
    for (int i = 0; i < 4; ++i)
        callers.push_back(std::async(std::launch::async, [&, i] {
            thread.run([&] {
                ran_on.insert(std::this_thread::get_id());
                order.push_back(i);
            });
        }));
    for (auto& caller : callers) caller.get();
    EXPECT_EQ(ran_on.size(), 1u);
    EXPECT_EQ(ran_on.count(std::this_thread::get_id()), 0u);
    EXPECT_EQ(order.size(), 4u);
    // From inside, work runs at once instead of waiting for itself.
    EXPECT_EQ(thread.run([&] { return thread.run([] { return 5; }); }), 5);
    EXPECT_THROW(thread.run([]() -> int { throw std::out_of_range("thrown there"); }),
                 std::out_of_range);
    EXPECT_EQ(thread.run([] { return 6; }), 6);  // still running after a throw
}

// The caller leaves as soon as its request is done, and the thread's start is over once the
// constructor returns: many short requests and many short-lived threads show a hand-over that
// still touches the caller's memory afterwards.
TEST(ComThread, ManyShortRequestsAndThreadsComeAndGo) {
    for (int round = 0; round < 200; ++round) {
        ComThread thread;
        std::vector<std::future<int>> callers;
        for (int i = 0; i < 3; ++i)
            callers.push_back(std::async(std::launch::async, [&thread] {
                int sum = 0;
                for (int n = 0; n < 20; ++n) sum += thread.run([n] { return n; });
                return sum;
            }));
        for (auto& caller : callers) EXPECT_EQ(caller.get(), 190);
    }
}

TEST(ComError, NamesTheCallWhatTheCodeMeansAndTheCode) {
    struct Case {
        HRESULT code;
        const char* text;  // exact, or empty: the system's own words, which differ by version
        const char* hex;
    };
    const Case cases[] = {
        {SPERR_NOT_FOUND, "SPERR_NOT_FOUND: the speech token or category is not there (0x8004503A)",
         ""},
        {AUDCLNT_E_DEVICE_INVALIDATED,
         "AUDCLNT_E_DEVICE_INVALIDATED: the audio device has gone (0x88890004)", ""},
        {E_ACCESSDENIED, "", "(0x80070005)"},
        {HRESULT_FROM_WIN32(ERROR_NOT_FOUND), "", "(0x80070490)"},
        {static_cast<HRESULT>(0x80AB0001), "error (0x80AB0001)", ""},
    };
    for (const auto& c : cases) {
        const std::string text = platform::win::hresult_text(c.code);
        if (*c.text) {
            EXPECT_EQ(text, c.text);
        } else {
            EXPECT_EQ(text.substr(text.size() - 12), c.hex) << text;
            EXPECT_EQ(text.find('\n'), std::string::npos) << text;
            EXPECT_EQ(text.rfind("error (", 0), std::string::npos) << text;
        }
        try {
            platform::win::check(c.code, "ISome::Call");
            ADD_FAILURE() << text;
        } catch (const ComError& e) {
            EXPECT_EQ(std::string(e.what()), "ISome::Call failed: " + text);
            EXPECT_EQ(e.code(), c.code);
        }
    }
    EXPECT_NO_THROW(platform::win::check(S_FALSE, "ISome::Call"));
}

TEST(WindowsSpeechOnTheSystem, SpVoiceAndTheVoicesCategoryAreThere) {
    ComThread thread;
    thread.run([] {
        platform::win::SapiApi api;
        const auto voice = api.create_voice();
        ASSERT_TRUE(voice);
        // wine's SpVoice answers E_NOTIMPL to SetRate, SetVolume and speaking: those run
        // against the recording fakes only.
        const auto category =
            api.open_category(platform::win::voice_category_of(utf16_english_voice()));
        ASSERT_TRUE(category);
        EXPECT_THROW(api.open_category(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Mavu\\No Voices"), ComError);
    });
    // Where the English voice is installed the engine starts; elsewhere (wine) it says which
    // voices there are.
    try {
        platform::win::SapiSpeechEngine engine;
        engine.set_rate(215);
        EXPECT_EQ(engine.rate(), 215);
    } catch (const std::invalid_argument& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("TTS_MS_EN-US_ZIRA_11.0"), std::string::npos) << message;
        EXPECT_NE(message.find("(voices there: "), std::string::npos) << message;
    }
}

TEST(WindowsAudioOnTheSystem, SessionsAndMasterVolumeOfTheDefaultDeviceOrNone) {
    platform::win::CoreAudioSessions sessions;
    platform::win::CoreAudioMasterEndpoint endpoint;
    const auto listed = sessions.list();
    try {
        const double db = endpoint.level_db();
        EXPECT_LE(db, 0.0);
    } catch (const ComError& e) {
        // No output device (wine here has none): nothing listed, and the master volume says so.
        EXPECT_EQ(e.code(), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
        EXPECT_NE(std::string(e.what()).find("GetDefaultAudioEndpoint"), std::string::npos);
        EXPECT_TRUE(listed.empty());
        EXPECT_THROW(endpoint.set_level_db(-8.4258), ComError);
    }
}

// Run by ctest with an ALSA output that plays into nothing (null_output.asoundrc), so that wine
// has a default output device; skipped when started without it.
TEST(WindowsAudioWithAnOutputDevice, MasterLevelAndRangeOfTheRealEndpoint) {
    if (!std::getenv("MAVU_TEST_OUTPUT_DEVICE")) GTEST_SKIP() << "no output device arranged";
    platform::win::CoreAudioMasterEndpoint endpoint;
    EXPECT_LE(endpoint.level_db(), 0.0);
    EXPECT_NO_THROW(endpoint.set_level_db(-8.4258));
    // Far below any device's range: refused, and the device's range is named.
    try {
        endpoint.set_level_db(-300);
        ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.code(), E_INVALIDARG);
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("IAudioEndpointVolume::SetMasterVolumeLevel(-300.0000 dB) on a "
                                "device of ",
                                0),
                  0u)
            << message;
    }
    // wine has no session list yet (E_NOTIMPL); Windows lists them.
    platform::win::CoreAudioSessions sessions;
    try {
        sessions.list();
    } catch (const ComError& e) {
        EXPECT_EQ(e.code(), E_NOTIMPL) << e.what();
        EXPECT_NE(std::string(e.what()).find("GetSessionEnumerator"), std::string::npos);
    }
}

}  // namespace
}  // namespace mavu::testing
