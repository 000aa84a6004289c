// The simulated backends keep the contracts of the platform interfaces, as the real ones do.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "support/sim_fixture.h"

namespace mavu {
namespace {

TEST(SimBackendsTest, ASessionVolumeOutsideZeroToOneIsRefusedAndNotTraced) {
    testing::SimFixture f("session player\n");
    auto& sessions = *f.services().os.sessions;
    const auto player = sessions.list().at(0);
    for (const double volume : {-0.01, 1.01, std::nan("")})
        EXPECT_THROW(sessions.set_volume(player, volume), std::invalid_argument) << volume;
    EXPECT_EQ(f.trace().find("\tsession\t"), std::string::npos) << f.trace();
    sessions.set_volumes({{player, 0.0}, {player, 1.0}});
    EXPECT_NE(f.trace().find("\tsession\tplayer\t0.00\n"), std::string::npos) << f.trace();
    EXPECT_NE(f.trace().find("\tsession\tplayer\t1.00\n"), std::string::npos) << f.trace();
}

}  // namespace
}  // namespace mavu
