/*
 * Defines the logging interface: the four helpers fix the level and pass through the one virtual
 * write, so an implementation overrides write alone and has to make it safe for concurrent calls.
 */
#pragma once

#include <string>

namespace mavu::platform {

enum class Level { Debug, Info, Warning, Error };

/// The log file. Safe from every thread.
class Logger {
  public:
    virtual ~Logger() = default;
    virtual void write(Level level, const std::string& message) = 0;
    void debug(const std::string& m) { write(Level::Debug, m); }
    void info(const std::string& m) { write(Level::Info, m); }
    void warning(const std::string& m) { write(Level::Warning, m); }
    void error(const std::string& m) { write(Level::Error, m); }
};

const char* level_name(Level level);

}  // namespace mavu::platform
