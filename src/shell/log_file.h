#pragma once
// The log file: "mavu_logs.log" in the working directory, opened for appending, never rotated or
// truncated. Every line carries a time stamp, the level and the message.

#include <memory>
#include <mutex>
#include <string>

#include "platform/logger.h"

namespace spdlog {
class logger;
}

namespace mavu::shell {

inline constexpr const char* k_log_file_name = "mavu_logs.log";
/// Written once at every start, so the runs can be told apart in the file.
inline constexpr const char* k_log_separator = "----------------------------------------";

/// Safe from every thread. Lines written before the file is attached are lost, as they are
/// with no file to go to.
class LogFile final : public platform::Logger {
  public:
    /// also: another logger that receives every line the file receives (the simulation's trace).
    explicit LogFile(std::string path, platform::Logger* also = nullptr);
    ~LogFile() override;

    /// Opens the file for appending. False, with the reason in attach_error(), when it cannot be
    /// opened. A second call keeps the file that is open.
    bool attach();
    bool attached() const;
    const std::string& attach_error() const { return m_error; }
    const std::string& path() const { return m_path; }

    void write(platform::Level level, const std::string& message) override;

  private:
    std::string m_path;
    platform::Logger* m_also;
    std::string m_error;
    mutable std::mutex m_mutex;
    std::shared_ptr<spdlog::logger> m_file;
};

}  // namespace mavu::shell
