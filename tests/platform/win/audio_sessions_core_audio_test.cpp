// The Core Audio sessions against recording fakes of the session list and the session
// volumes: what is listed (names, own process, ids that stay), and setting a volume while
// sessions come and go and the default device changes.

#include "platform/win/audio_sessions_core_audio.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core_audio_fakes.h"

namespace mavu::testing {
namespace {

using platform::AudioSession;
using platform::win::ComError;
using Sessions = platform::win::BasicCoreAudioSessions<FakeCoreAudio>;

// Makes a session from just its instance name and process id; the tests change the rest, such as
// the display name or the result codes, where a case needs it.
FakeSessionState session(std::wstring instance, DWORD process_id) {
    FakeSessionState state;
    state.instance = std::move(instance);
    state.process_id = process_id;
    return state;
}

// Only the volumes set, in order.
std::vector<std::string> volumes_set(ComLog& log) {
    std::vector<std::string> set;
    // rfind from position 0 can match only at the start, so this is a prefix test that does not
    // search the whole string.
    for (const auto& call : log.taken())
        if (call.rfind("SetMasterVolume", 0) == 0) set.push_back(call);
    return set;
}

TEST(CoreAudioSessions, ListsTheDefaultDevicesSessionsByProgram) {
    struct Row {
        FakeSessionState state;
        std::string program;  // the executable of its process, if it can be read
        std::string name;     // expected
        bool own;             // expected
    };
    auto with = [](FakeSessionState s, auto change) {
        change(s);
        return s;
    };
    const Row rows[] = {
        {session(L"player", 7), "player.exe", "player.exe", false},
        {session(L"self", 100), "mavu.exe", "mavu.exe", true},
        {with(session(L"system", 0),
              [](auto& s) {
                  // The display name here is a resource reference, not readable text, so the
                  // system sounds flag must decide the name.
                  s.system_sounds = true;
                  s.display_name = L"@%SystemRoot%\\System32\\AudioSrv.Dll,-202";
              }),
         "", "System sounds", false},
        {with(session(L"elevated", 9), [](auto& s) { s.display_name = L"Admin tool"; }), "",
         "Admin tool", false},
        // Several processes share it: the process id it gives is not an owner.
        {with(session(L"shared", 100),
              [](auto& s) {
                  // Process 100 is also the program's own process, as the "self" row shows, with
                  // mavu.exe as its executable. If the id were used despite this result, the
                  // session would be listed as mavu.exe and as own.
                  s.process_result = platform::win::k_no_single_process;
                  s.display_name = L"Shared stream";
              }),
         "", "Shared stream", false},
    };
    auto world = std::make_shared<CoreAudioWorld>();
    for (const auto& row : rows) {
        world->sessions.push_back(row.state);
        // Only a readable program gets an entry. Process 9 has none, so the name of its session
        // has to come from the display name.
        if (!row.program.empty()) world->programs[row.state.process_id] = row.program;
    }
    // The expired session is the sixth in the world but must not be listed: the size expected
    // below is that of the 5 rows.
    world->sessions.push_back(
        with(session(L"ended", 8), [](auto& s) { s.state = AudioSessionStateExpired; }));
    Sessions sessions(FakeCoreAudio{world});
    const auto listed = sessions.list();
    ASSERT_EQ(listed.size(), std::size(rows));
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(utf8_of(rows[i].state.instance));
        EXPECT_EQ(listed[i].id, i + 1);
        EXPECT_EQ(listed[i].name, rows[i].name);
        EXPECT_EQ(listed[i].own, rows[i].own);
    }
    // Listed again, with one gone and one new: the same session keeps its id.
    world->sessions.erase(world->sessions.begin());
    world->sessions.push_back(session(L"browser", 11));
    const auto again = sessions.list();
    ASSERT_EQ(again.size(), std::size(rows));
    EXPECT_EQ(again.front().id, 2u);
    // The second list holds ids 2 to 5 and then browser. Browser gets 6: id 1 of the removed
    // player is not given out again, and the expired session has used none.
    EXPECT_EQ(again.back().id, 6u);
    world->log.taken();
    // Checked while sessions still exists: listing must itself release what the fakes count as
    // alive, not leave that to the destructor.
    EXPECT_EQ(world->log.alive, 0);
}

TEST(CoreAudioSessions, NoOutputDeviceListsNothing) {
    auto world = std::make_shared<CoreAudioWorld>();
    world->has_device = false;
    Sessions sessions(FakeCoreAudio{world});
    EXPECT_TRUE(sessions.list().empty());
}

TEST(CoreAudioSessions, SetsTheSessionOrWhatStandsForItNowOrNothing) {
    // The change runs between list() and set_volume(), so the caller holds an AudioSession that
    // may no longer match the world.
    struct Case {
        const char* what;
        std::function<void(CoreAudioWorld&)> change;  // after the list was taken
        std::vector<std::string> set;                 // SetMasterVolume calls expected
        bool fails;                                   // with a ComError
    };
    const Case cases[] = {
        {"still there", [](CoreAudioWorld&) {}, {"SetMasterVolume(player, 0.2500)"}, false},
        {"vanished", [](CoreAudioWorld& w) { w.sessions.erase(w.sessions.begin()); }, {}, false},
        {"expired",
         [](CoreAudioWorld& w) { w.sessions[0].state = AudioSessionStateExpired; },
         {},
         false},
        {"another default device: the program's sessions there",
         [](CoreAudioWorld& w) {
             // No session here has the listed instance name, so the volume goes to both streams of
             // process 7 and leaves process 12 alone.
             w.sessions = {session(L"player on headset", 7), session(L"other", 12),
                           session(L"player's second stream", 7)};
         },
         {"SetMasterVolume(player on headset, 0.2500)",
          "SetMasterVolume(player's second stream, 0.2500)"},
         false},
        {"no output device any more", [](CoreAudioWorld& w) { w.has_device = false; }, {}, false},
        {"its device went away while it was set",
         [](CoreAudioWorld& w) { w.sessions[0].set_result = AUDCLNT_E_DEVICE_INVALIDATED; },
         {"SetMasterVolume(player, 0.2500)"},
         false},
        {"refused",
         [](CoreAudioWorld& w) { w.sessions[0].set_result = E_ACCESSDENIED; },
         {"SetMasterVolume(player, 0.2500)"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto world = std::make_shared<CoreAudioWorld>();
        // Player comes first so that both at(0) below and sessions[0] in the cases mean it.
        world->sessions = {session(L"player", 7), session(L"system", 0)};
        world->programs[7] = "player.exe";
        Sessions sessions(FakeCoreAudio{world});
        const AudioSession player = sessions.list().at(0);
        c.change(*world);
        world->log.taken();
        if (c.fails) {
            try {
                sessions.set_volume(player, 0.25);
                ADD_FAILURE() << "no error";
            } catch (const ComError& e) {
                EXPECT_EQ(std::string(e.what()).rfind(
                              "ISimpleAudioVolume::SetMasterVolume of player.exe failed: ", 0),
                          0u)
                    << e.what();
            }
        } else {
            sessions.set_volume(player, 0.25);
        }
        // The fake records the attempt even when it returns an error, so the refused and
        // invalidated cases expect one entry too.
        EXPECT_EQ(volumes_set(world->log), c.set);
    }
}

TEST(CoreAudioSessions, RefusesVolumesOutOfRangeAndSessionsNeverListed) {
    auto world = std::make_shared<CoreAudioWorld>();
    world->sessions = {session(L"player", 7)};
    Sessions sessions(FakeCoreAudio{world});
    const AudioSession player = sessions.list().at(0);
    world->log.taken();
    // NaN needs its own trial because ordered comparisons with it are false, so a check for below
    // 0 or above 1 would let it through.
    for (const double volume : {-0.1, 1.01, std::nan("")})
        EXPECT_THROW(sessions.set_volume(player, volume), std::invalid_argument) << volume;
    // Id 42 was never given out by list(); the name of a listed program is not enough to find a
    // session.
    EXPECT_THROW(sessions.set_volume(AudioSession{42, "player.exe", false}, 0.5),
                 std::invalid_argument);
    EXPECT_TRUE(volumes_set(world->log).empty());
    // Both ends of the range are valid, and the refusals above must not have spoiled the listed
    // session.
    sessions.set_volume(player, 0.0);
    sessions.set_volume(player, 1.0);
    EXPECT_EQ(volumes_set(world->log),
              (std::vector<std::string>{"SetMasterVolume(player, 0.0000)",
                                        "SetMasterVolume(player, 1.0000)"}));
}

}  // namespace
}  // namespace mavu::testing
