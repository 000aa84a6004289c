#pragma once
// The native backends' options, with the online services' places taken from the settings.

#include <string>

#include "core/settings.h"
#include "platform/native.h"

namespace mavu::shell {

inline platform::NativeOptions native_options(platform::Logger* log,
                                              platform::StatusDisplay* display,
                                              platform::Recogniser* recogniser,
                                              std::string hardware_root, const Settings& settings) {
    return {log,
            display,
            recogniser,
            std::move(hardware_root),
            {settings.geolocation_host, settings.translation_host, settings.translation_api_key,
             settings.wikipedia_host, settings.speed_test_server}};
}

}  // namespace mavu::shell
