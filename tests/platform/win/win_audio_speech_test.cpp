// One spoken reply of the assistant (core Speech) over the Windows speech, session and master
// volume backends, with recording fakes of their COM objects below them: the order of the
// COM calls, and sessions that vanish or fail in the middle of the ducking.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "core/speech.h"
#include "core_audio_fakes.h"
#include "platform/sim/sim_platform.h"
#include "platform/win/audio_sessions_core_audio.h"
#include "platform/win/master_endpoint_core_audio.h"
#include "platform/win/speech_sapi.h"
#include "sapi_fakes.h"

namespace mavu::testing {
namespace {

using Engine = platform::win::BasicSapiSpeechEngine<FakeSapi>;
using Sessions = platform::win::BasicCoreAudioSessions<FakeCoreAudio>;
using Endpoint = platform::win::BasicCoreAudioMasterEndpoint<FakeCoreAudio>;

// Rig joins a real Speech to the Windows backends, which run over fake SAPI and Core Audio worlds,
// while the clock and the other services come from the simulation. A test calls say, which runs
// the reply as a task on the simulated clock, and then heard, which returns the volume and speech
// calls in one ordered list. To change the world in the middle of a reply, a test hooks into the
// audio log and acts after a chosen call. The helpers set, ramp_of and joined build the expected
// lists.
const std::wstring k_zira =
    L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\TTS_MS_EN-US_ZIRA_11.0";

std::shared_ptr<SapiWorld> sapi_world() {
    auto world = std::make_shared<SapiWorld>();
    // The category is derived from the token itself, so the engine finds its voice at start-up.
    world->categories[platform::win::voice_category_of(k_zira)] = {k_zira};
    return world;
}

std::shared_ptr<CoreAudioWorld> audio_world() {
    auto world = std::make_shared<CoreAudioWorld>();
    FakeSessionState player, self;
    player.instance = L"player";
    player.process_id = 7;
    self.instance = L"self";
    self.process_id = world->own_process_id;
    // The order matters: the expected calls name the player first, and the tests reach it as the
    // first session.
    world->sessions = {player, self};
    world->level_db = -8.4258f;  // level 50
    return world;
}

// The assistant's speech over the backends, on the simulation's clock.
class Rig {
  public:
    Rig()
        : m_sapi(sapi_world()),
          m_audio(audio_world()),
          m_sim(script(), m_trace),
          m_engine(FakeSapi{m_sapi}),
          m_sessions(FakeCoreAudio{m_audio}),
          m_endpoint(FakeCoreAudio{m_audio}),
          m_volume(m_endpoint) {
        // The three Windows backends replace the simulation's own before Speech is given the
        // services.
        m_os = m_sim.services();
        m_os.speech = &m_engine;
        m_os.sessions = &m_sessions;
        m_os.endpoint = &m_endpoint;
        m_speech = std::make_unique<Speech>(m_os, m_volume, m_sessions.list());
        // Speech goes into the same log as the volumes, so that their order shows.
        m_sapi->log.after_call = [this](const std::string& call) {
            // Cuts the text out of the recorded call: in "Speak(hello, flags ...)" the comma is at
            // 11, so 5 characters from position 6 give "hello". A text with a comma of its own
            // would be cut there.
            const auto comma = call.find(',');
            if (call.rfind("Speak(", 0) == 0)
                m_audio->log.record("Speak", call.substr(6, comma - 6));
        };
        // Calls made while the parts were being built are dropped, so heard starts with the reply.
        m_audio->log.taken();
    }

    CoreAudioWorld& audio() { return *m_audio; }
    Speech& speech() { return *m_speech; }

    void say(const std::string& text) {
        // The reply runs as a task because its pauses pass on the simulated clock, which moves
        // only while it is being run.
        m_sim.clock().start_task("main", [&] { m_speech->mavu_say(text); });
        m_sim.clock().run_until_finished("main");
    }

    /// The volumes set and the texts spoken, in order.
    std::vector<std::string> heard() {
        std::vector<std::string> calls;
        // Taking the calls empties the log, so each use of heard covers what happened since the
        // last. The first prefix also matches SetMasterVolumeLevel, which brings in the master
        // volume.
        for (const auto& call : m_audio->log.taken())
            if (call.rfind("SetMasterVolume", 0) == 0 || call.rfind("Speak", 0) == 0)
                calls.push_back(call);
        return calls;
    }

  private:
    static sim::Script script() {
        std::istringstream none;
        return sim::parse_script(none);
    }

    // Members are built in this order and destroyed in reverse. The worlds therefore come before
    // the backends that use them, and Speech, which works through pointers to the backends, goes
    // first.
    std::shared_ptr<SapiWorld> m_sapi;
    std::shared_ptr<CoreAudioWorld> m_audio;
    std::ostringstream m_trace;
    sim::SimPlatform m_sim;
    Engine m_engine;
    Sessions m_sessions;
    Endpoint m_endpoint;
    winv::Volume m_volume;
    platform::Platform m_os;
    std::unique_ptr<Speech> m_speech;
};

std::string set(const char* session, const char* volume) {
    return std::string("SetMasterVolume(") + session + ", " + volume + ")";
}

std::vector<std::string> ramp_of(const char* session) {
    std::vector<std::string> calls;
    // The ramp starts by setting the dimmed 0.1 again and ends at full volume.
    for (const char* v :
         {"0.1000", "0.2500", "0.4000", "0.5000", "0.6000", "0.7000", "0.8000", "0.9000", "1.0000"})
        calls.push_back(set(session, v));
    return calls;
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(WindowsReply, DucksRaisesSpeaksLowersAndRampsInOrder) {
    Rig rig;
    rig.say("hello");
    // Both sessions go down together for two steps; at the third the player drops to 0.1 while the
    // assistant's own session goes to full. The master volume is raised just around the speech and
    // is back at -8.4258 before the player's ramp begins.
    EXPECT_EQ(
        rig.heard(),
        joined({{set("player", "0.7500"), set("self", "0.7500"), set("player", "0.5000"),
                 set("self", "0.5000"), set("player", "0.1000"), set("self", "1.0000"),
                 "SetMasterVolumeLevel(-4.5434)", "Speak(hello)", "SetMasterVolumeLevel(-8.4258)"},
                ramp_of("player"),
                {set("self", "1.0000")}}));
}

TEST(WindowsReply, SessionsVanishingOrFailingMidwayTakeTheirOwnPaths) {
    struct Case {
        const char* what;
        HRESULT player_from_third_step;  // S_FALSE: it has vanished by then
        std::vector<std::string> heard;
    };
    // A refused call is still recorded, so the player's 0.1000 appears in both failing cases but
    // not once it has vanished. Only the refusal ends the reply: the master volume stays as it was
    // and the apology is spoken instead of the text.
    const Case cases[] = {
        {"the player vanishes: the reply goes on without it", S_FALSE,
         joined({{set("player", "0.7500"), set("self", "0.7500"), set("player", "0.5000"),
                  set("self", "0.5000"), set("self", "1.0000"), "SetMasterVolumeLevel(-4.5434)",
                  "Speak(hello)", "SetMasterVolumeLevel(-8.4258)", set("self", "1.0000")}})},
        {"the player refuses: the apology, undimmed and unraised",
         E_ACCESSDENIED,
         {set("player", "0.7500"), set("self", "0.7500"), set("player", "0.5000"),
          set("self", "0.5000"), set("player", "0.1000"), "Speak(Error in speech module)"}},
        {"the player's device goes: nothing to set, the reply goes on",
         AUDCLNT_E_DEVICE_INVALIDATED,
         joined({{set("player", "0.7500"), set("self", "0.7500"), set("player", "0.5000"),
                  set("self", "0.5000"), set("player", "0.1000"), set("self", "1.0000"),
                  "SetMasterVolumeLevel(-4.5434)", "Speak(hello)", "SetMasterVolumeLevel(-8.4258)"},
                 ramp_of("player"),
                 {set("self", "1.0000")}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        int sets = 0;
        // Takes the audio log's hook; the one that copies speech into this log sits on the SAPI
        // log and keeps working.
        rig.audio().log.after_call = [&](const std::string& call) {
            // The fourth session volume is the second one at 0.5, so the change takes effect just
            // before the third step. The bracket in the prefix keeps master volume calls out of
            // the count.
            if (call.rfind("SetMasterVolume(", 0) != 0 || ++sets != 4) return;
            auto& sessions = rig.audio().sessions;
            // S_FALSE serves only as a marker here: the session is removed, not given that result.
            if (c.player_from_third_step == S_FALSE)
                sessions.erase(sessions.begin());
            else
                sessions.front().set_result = c.player_from_third_step;
        };
        rig.say("hello");
        EXPECT_EQ(rig.heard(), c.heard);
    }
}

TEST(WindowsReply, TheRestoreAfterAFailureSetsEverySessionItCan) {
    Rig rig;
    // Refuses from the very first step, so the reply breaks off while sessions may still need
    // restoring.
    rig.audio().sessions.front().set_result = E_ACCESSDENIED;
    rig.say("hello");
    // Empties the log of the failed reply, leaving only the restore to be compared.
    rig.heard();
    FakeSessionState browser;
    browser.instance = L"browser";
    browser.process_id = 11;
    rig.audio().sessions.push_back(browser);
    rig.speech().restore_sessions();
    // The refusing player does not stop the rest; the browser came later and is not touched.
    EXPECT_EQ(rig.heard(),
              (std::vector<std::string>{set("player", "1.0000"), set("self", "1.0000")}));
}

}  // namespace
}  // namespace mavu::testing
