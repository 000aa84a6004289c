#pragma once
// What every handler and worker reaches: the platform's services and the core's facades over
// them. One instance lives for the whole run and is shared by every thread.

#include <vector>

#include "connection/connection.h"
#include "core/keys.h"
#include "core/notices.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/speech.h"
#include "platform/platform.h"
#include "winv/winv.h"

namespace mavu {

class Services {
  public:
    /// Takes the audio session list once, now.
    Services(platform::Platform& os, Resources resources, Settings settings);

    platform::Platform& os;
    const Resources resources;
    const Settings settings;
    winv::Volume volume;
    Speech speech;
    Keys keys;
    Notices notices;
    connection::Connection connection;

    platform::Clock& clock() { return *os.clock; }
    platform::Logger& log() { return *os.log; }
    platform::StatusDisplay& display() { return *os.display; }
};

}  // namespace mavu
