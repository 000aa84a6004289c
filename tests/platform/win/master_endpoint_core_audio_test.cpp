// The Core Audio master volume against a recording fake of IAudioEndpointVolume: decibels in
// and out with no event context, the device's range named when it refuses a level, and the
// default device looked up at every call.

#include "platform/win/master_endpoint_core_audio.h"

#include <gtest/gtest.h>

#include "core_audio_fakes.h"
#include "winv/winv.h"

namespace mavu::testing {
namespace {

using platform::win::ComError;
using Endpoint = platform::win::BasicCoreAudioMasterEndpoint<FakeCoreAudio>;

TEST(CoreAudioMasterEndpoint, ReadsAndSetsDecibelsOfTheDefaultDeviceNow) {
    auto world = std::make_shared<CoreAudioWorld>();
    world->level_db = -8.4258f;
    Endpoint endpoint(FakeCoreAudio{world});
    EXPECT_NEAR(endpoint.level_db(), -8.4258, 1e-5);
    endpoint.set_level_db(-0.1553);
    EXPECT_EQ(world->log.taken(), (std::vector<std::string>{
                                      "DefaultEndpointVolume()", "GetMasterVolumeLevel()",
                                      "DefaultEndpointVolume()", "SetMasterVolumeLevel(-0.1553)"}));
    EXPECT_EQ(world->log.alive, 0);
}

TEST(CoreAudioMasterEndpoint, RefusedLevelsNameTheDevicesRange) {
    struct Case {
        const char* what;
        HRESULT range_result;
        const char* message;
    };
    const Case cases[] = {
        {"range read", S_OK,
         "IAudioEndpointVolume::SetMasterVolumeLevel(-28.1261 dB) on a device of -10.5000 to "
         "0.0000 dB failed: "},
        {"range unreadable", E_FAIL,
         "IAudioEndpointVolume::SetMasterVolumeLevel(-28.1261 dB) failed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto world = std::make_shared<CoreAudioWorld>();
        world->lowest_db = -10.5f;
        world->set_level_result = E_INVALIDARG;
        world->range_result = c.range_result;
        Endpoint endpoint(FakeCoreAudio{world});
        try {
            endpoint.set_level_db(-28.1261);
            ADD_FAILURE() << "no error";
        } catch (const ComError& e) {
            EXPECT_EQ(e.code(), E_INVALIDARG);
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
        // Not moved into the range: the level stays where it was.
        EXPECT_EQ(world->level_db, -10.0f);
    }
}

TEST(CoreAudioMasterEndpoint, FollowsTheDefaultDeviceAndFailsWithoutOne) {
    auto world = std::make_shared<CoreAudioWorld>();
    Endpoint endpoint(FakeCoreAudio{world});
    winv::Volume volume(endpoint);
    volume.set_volume(50);
    EXPECT_EQ(volume.get_volume(), 50);
    world->level_db = -2.8496f;  // another device became the default
    EXPECT_EQ(volume.get_volume(), 80);
    world->has_device = false;
    EXPECT_THROW(endpoint.level_db(), ComError);
    EXPECT_THROW(endpoint.set_level_db(-5), ComError);
}

}  // namespace
}  // namespace mavu::testing
