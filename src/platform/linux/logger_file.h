#pragma once

#include <memory>
#include <string>

#include "platform/logger.h"

namespace spdlog {
class logger;
}

namespace mavu::linux_backend {

/// The log file: appended to, never rotated; each line with its time stamp, level and
/// message, written out at once. Safe from every thread.
class FileLogger final : public platform::Logger {
  public:
    /// Opens (creates) the file for appending; throws std::runtime_error when it cannot.
    explicit FileLogger(const std::string& path);
    ~FileLogger() override;
    void write(platform::Level level, const std::string& message) override;

  private:
    std::shared_ptr<spdlog::logger> m_logger;
};

}  // namespace mavu::linux_backend
