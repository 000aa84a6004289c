// The SAPI speech engine against recording fakes of its COM objects: the rate and volume
// mapping, the choice of the voice token and the paths when it is missing, speaking and
// waiting, and every COM call made on the engine's own thread.

#include "platform/win/speech_sapi.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "sapi_fakes.h"

namespace mavu::testing {
namespace {

using platform::win::BasicSapiSpeechEngine;
using platform::win::ComError;
using Engine = BasicSapiSpeechEngine<FakeSapi>;

// The engine is built over FakeSapi, whose calls land in the log of a SapiWorld shared with the
// test. A test fills the world's categories with voice tokens, starts an engine, usually empties
// the log of the start-up calls, and then compares the exact calls that follow. Results planted by
// call name make single calls fail, and the log's count of live objects shows whether all was
// released. The mapping functions for rate, volume and voice category are tested directly, without
// an engine.
const std::wstring k_voices = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices";
const std::wstring k_zira = k_voices + L"\\Tokens\\TTS_MS_EN-US_ZIRA_11.0";
const std::wstring k_david = k_voices + L"\\Tokens\\TTS_MS_EN-US_DAVID_11.0";
const std::wstring k_irina = k_voices + L"\\Tokens\\TTS_MS_RU-RU_IRINA_11.0";
const std::wstring k_one_core = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech_OneCore\\Voices";
const std::wstring k_one_core_irina = k_one_core + L"\\Tokens\\MSTTS_V110_ruRU_IrinaM";

// Only the k_voices category exists in this world; a test that needs another adds it. The world is
// shared so that its log can still be read after the engine is gone.
std::shared_ptr<SapiWorld> world_with(std::vector<std::wstring> voices) {
    auto world = std::make_shared<SapiWorld>();
    world->categories[k_voices] = std::move(voices);
    return world;
}

TEST(SapiRate, WordsPerMinuteMapToSapisStepsOfAThirdToThreeTimes) {
    struct Case {
        int words_per_minute;
        long sapi;
    };
    // The values fit 10 * log3(words / 200), rounded and held within -10 to 10. For 300 that is
    // 3.69, so 4; for 100 it is -6.31, so -6. Zero and negative rates have no logarithm and are
    // expected at the slowest step.
    const Case cases[] = {
        {215, 1},  {200, 0},    {195, 0},  {175, -1}, {250, 2}, {100, -6}, {300, 4},
        {600, 10}, {10000, 10}, {67, -10}, {66, -10}, {1, -10}, {0, -10},  {-5, -10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::win::sapi_rate(c.words_per_minute), c.sapi) << c.words_per_minute;
}

TEST(SapiVolume, FullAtAHundredAndAbove) {
    // A negative volume has to be caught before it becomes a USHORT, where -3 would turn into
    // 65533.
    const std::pair<int, USHORT> cases[] = {{300, 100}, {101, 100}, {100, 100},
                                            {50, 50},   {0, 0},     {-3, 0}};
    for (const auto& [volume, sapi] : cases)
        EXPECT_EQ(platform::win::sapi_volume(volume), sapi) << volume;
}

TEST(VoiceCategory, IsTheKeyAboveTheTokensKey) {
    EXPECT_EQ(platform::win::voice_category_of(k_zira), k_voices);
    EXPECT_EQ(platform::win::voice_category_of(k_one_core_irina), k_one_core);
    // The name of the tokens key is matched without regard to case.
    EXPECT_EQ(platform::win::voice_category_of(L"HKLM\\V\\tokens\\Zira"), L"HKLM\\V");
    // Refused in turn: a bare name, a category without a token, an empty token name, an empty
    // category, a key below the token, and an empty string.
    for (const std::wstring& bad : {std::wstring(L"TTS_MS_EN-US_ZIRA_11.0"), k_voices,
                                    k_voices + L"\\Tokens\\", std::wstring(L"\\Tokens\\ZIRA"),
                                    k_voices + L"\\Tokens\\ZIRA\\Attributes", std::wstring()})
        EXPECT_THROW(platform::win::voice_category_of(bad), std::invalid_argument) << utf8_of(bad);
}

TEST(SapiSpeechEngine, StartsWithTheEnglishVoiceFoundInItsCategory) {
    auto world = world_with({k_david, k_zira});
    Engine engine(FakeSapi{world});
    // Tokens are fetched one at a time and compared by id. The search ends at the match, so there
    // is no further Next after Zira's id.
    EXPECT_EQ(world->log.taken(), (std::vector<std::string>{
                                      "CoCreateInstance(SpVoice)",
                                      "OpenCategory(" + utf8_of(k_voices) + ")",
                                      "EnumTokens(all)",
                                      "Next(1)",
                                      "GetId(" + utf8_of(k_david) + ")",
                                      "Next(1)",
                                      "GetId(" + utf8_of(k_zira) + ")",
                                      "SetVoice(" + utf8_of(k_zira) + ")",
                                  }));
}

TEST(SapiSpeechEngine, ChoosesTheVoiceByTokenOrSaysWhichVoicesAreThere) {
    struct Case {
        const char* what;
        std::vector<std::wstring> installed;
        std::wstring one_core;  // a voice of the OneCore category, when not empty
        std::wstring wanted;
        std::wstring chosen;  // empty: no voice has the token
        const char* message;  // part of the error when none is chosen
    };
    const Case cases[] = {
        {"the Russian voice", {k_zira, k_irina}, L"", k_irina, k_irina, ""},
        {"case as the registry ignores it",
         {k_zira, k_irina},
         L"",
         L"hkey_local_machine\\software\\microsoft\\speech\\voices\\tokens\\tts_ms_ru-ru_irina_11."
         L"0",
         k_irina,
         ""},
        {"a token of another category",
         {k_zira},
         k_one_core_irina,
         k_one_core_irina,
         k_one_core_irina,
         ""},
        {"the Russian voice missing",
         {k_zira, k_david},
         L"",
         k_irina,
         L"",
         "TTS_MS_EN-US_DAVID_11.0"},
        {"a category with no voice", {k_zira}, L"-", k_one_core_irina, L"", "voices there: none"},
        {"not a token at all", {k_zira}, L"", L"Irina", L"", "Not a SAPI voice token"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto world = world_with(c.installed);
        // Three situations: empty leaves the category out of the world, "-" adds it without
        // voices, and anything else is its only voice.
        if (!c.one_core.empty())
            world->categories[k_one_core] = c.one_core == L"-"
                                                ? std::vector<std::wstring>{}
                                                : std::vector<std::wstring>{c.one_core};
        Engine engine(FakeSapi{world});
        // Drops the start-up calls; otherwise the SetVoice for the English voice would be counted
        // below.
        world->log.taken();
        if (c.chosen.empty()) {
            try {
                engine.set_voice(utf8_of(c.wanted));
                ADD_FAILURE() << "no error";
            } catch (const std::invalid_argument& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            }
        } else {
            engine.set_voice(utf8_of(c.wanted));
        }
        std::vector<std::string> set_voice;
        for (const auto& call : world->log.taken())
            if (call.rfind("SetVoice", 0) == 0) set_voice.push_back(call);
        // A refused choice must make no SetVoice call at all, so the engine keeps the voice it
        // had.
        EXPECT_EQ(set_voice, c.chosen.empty()
                                 ? std::vector<std::string>{}
                                 : std::vector<std::string>{"SetVoice(" + utf8_of(c.chosen) + ")"});
    }
}

TEST(SapiSpeechEngine, FailsToStartWithoutSapiOrTheEnglishVoiceAndLeavesNothingBehind) {
    {
        auto world = world_with({k_david});
        // The voice object is created before the tokens are searched, so it exists when the
        // constructor throws. No destructor of the engine runs then, and the count below shows
        // that the object was released all the same.
        EXPECT_THROW(Engine(FakeSapi{world}), std::invalid_argument);
        EXPECT_EQ(world->log.alive, 0);
    }
    {
        auto world = world_with({k_zira});
        // With no category left, opening it fails before any voice is looked for. That is a
        // ComError with SAPI's code, unlike the missing voice above.
        world->categories.clear();
        try {
            Engine engine(FakeSapi{world});
            ADD_FAILURE() << "no error";
        } catch (const ComError& e) {
            EXPECT_EQ(e.code(), SPERR_NOT_FOUND);
            EXPECT_NE(std::string(e.what()).find("ISpObjectTokenCategory::SetId"),
                      std::string::npos);
        }
        EXPECT_EQ(world->log.alive, 0);
    }
    {
        auto world = world_with({k_zira});
        world->log.results["CoCreateInstance"] = REGDB_E_CLASSNOTREG;
        EXPECT_THROW(Engine(FakeSapi{world}), ComError);
        EXPECT_EQ(world->log.alive, 0);
    }
}

TEST(SapiSpeechEngine, SetsRateAndVolumeAndSpeaksPlainTextToTheEnd) {
    auto world = world_with({k_zira});
    {
        Engine engine(FakeSapi{world});
        world->log.taken();
        engine.set_rate(215);
        engine.set_volume(300);
        // The flag tells SAPI that the text is not XML, so the tag is passed on as text to speak
        // and not as a pause of five seconds.
        engine.speak("Привет, <silence msec=\"5000\"/> world");
        engine.set_rate(175);
        // Empty text is not filtered out; it reaches SAPI like any other.
        engine.speak("");
        // The engine gives back the words per minute it was asked for. They could not be worked
        // out from SAPI's step, since several rates share -1.
        EXPECT_EQ(engine.rate(), 175);
        EXPECT_EQ(world->log.taken(), (std::vector<std::string>{
                                          "SetRate(1)",
                                          "SetVolume(100)",
                                          "Speak(Привет, <silence msec=\"5000\"/> world, flags " +
                                              std::to_string(SPF_IS_NOT_XML) + ")",
                                          "Speak returns",
                                          "SetRate(-1)",
                                          "Speak(, flags " + std::to_string(SPF_IS_NOT_XML) + ")",
                                          "Speak returns",
                                      }));
    }
    // Checked after the engine's scope has closed, when its COM objects must be gone.
    EXPECT_EQ(world->log.alive, 0);
}

TEST(SapiSpeechEngine, ReportsTheFailingCallAndKeepsTheRateItHad) {
    auto world = world_with({k_zira});
    Engine engine(FakeSapi{world});
    engine.set_rate(215);
    // Planted after the first set_rate, so 215 is the last rate that was accepted.
    world->log.results["SetRate"] = E_INVALIDARG;
    world->log.results["Speak"] = E_FAIL;
    EXPECT_THROW(engine.set_rate(175), ComError);
    // The new rate is kept only once SetRate has succeeded.
    EXPECT_EQ(engine.rate(), 215);
    try {
        engine.speak("hello");
        ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.code(), E_FAIL);
        // A position of 0 from rfind means that the message starts with this text.
        EXPECT_EQ(std::string(e.what()).rfind("ISpVoice::Speak failed: ", 0), 0u) << e.what();
    }
}

TEST(SapiSpeechEngine, RunsEveryCallInOrderOnOneThreadWithCom) {
    auto world = world_with({k_zira});
    Engine engine(FakeSapi{world});
    world->log.taken();
    // Makes the fake's Speak block until finish_speaking, so that a second request can be made in
    // the meantime.
    world->hold_speech = true;
    auto speaking = std::async(std::launch::async, [&] { engine.speak("one"); });
    // Without this wait the rate could reach the engine's thread first, and the order checked
    // below would depend on chance.
    world->wait_until_speaking();
    // Asked while the text is spoken, the rate waits for the speech to end.
    auto rate = std::async(std::launch::async, [&] { engine.set_rate(175); });
    // The caller of speak stays blocked while the text is being spoken.
    EXPECT_EQ(speaking.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    world->finish_speaking();
    speaking.get();
    rate.get();
    // SetRate comes after "Speak returns": the request waited its turn and did not cut into the
    // speech.
    EXPECT_EQ(world->log.taken(),
              (std::vector<std::string>{"Speak(one, flags " + std::to_string(SPF_IS_NOT_XML) + ")",
                                        "Speak returns", "SetRate(-1)"}));
    // One thread made all the recorded calls, though the requests came from two others, and it is
    // not the test's own.
    ASSERT_EQ(world->log.threads.size(), 1u);
    EXPECT_NE(*world->log.threads.begin(), std::this_thread::get_id());
}

}  // namespace
}  // namespace mavu::testing
