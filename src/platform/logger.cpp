/*
 * Gives each Level its name in capitals; the final "?" answers a value outside the four
 * enumerators.
 */
#include "platform/logger.h"

namespace mavu::platform {

const char* level_name(Level level) {
    switch (level) {
        case Level::Debug:
            return "DEBUG";
        case Level::Info:
            return "INFO";
        case Level::Warning:
            return "WARNING";
        case Level::Error:
            return "ERROR";
    }
    return "?";
}

}  // namespace mavu::platform
