#pragma once
// The log file: "mavu_logs.log" in the working directory, opened for appending, never rotated or
// truncated. Every line carries a time stamp, the level and the message.

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/logger.h"

namespace mavu::shell {

inline constexpr const char* k_log_file_name = "mavu_logs.log";
/// Written once at every start, so the runs can be told apart in the file.
inline constexpr const char* k_log_separator = "----------------------------------------";

/// Safe from every thread. Every message is one line of valid UTF-8 in the file (see
/// printable(): a line break is written \n, ESC \x1B, a byte that is not part of valid UTF-8
/// \xNN), and the kept secrets are masked in it (secrets::masked), for the other logger too.
/// Lines written before the file is attached are lost, as they are with no file to go to.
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
    struct Closer {
        void operator()(std::FILE* file) const;
    };
    std::unique_ptr<std::FILE, Closer> m_file;
};

/// Keeps the lines of services that start before the log file is attached, and hands them to
/// the log file once it is, right after the start's separator line; from then on it passes every
/// line straight on. Safe from every thread.
class HeldLog final : public platform::Logger {
  public:
    void write(platform::Level level, const std::string& message) override;
    /// Writes the kept lines to log, then passes every later line to it.
    void release_to(platform::Logger& log);

  private:
    std::mutex m_mutex;
    platform::Logger* m_log = nullptr;
    std::vector<std::pair<platform::Level, std::string>> m_kept;
};

}  // namespace mavu::shell
