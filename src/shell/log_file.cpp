/*
 * Turns log messages into stamped single lines appended to a file, and holds back messages that
 * come before that file is ready. LogFile drops what is written until attach() succeeds, so early
 * services write to a HeldLog instead. Its release_to() replays the kept lines in order and then
 * forwards later ones to the given logger, which must outlive that use.
 */
#include "shell/log_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/printable.h"
#include "base/secrets.h"
#include "platform/local_offset.h"

namespace mavu::shell {
namespace {

// "2027-01-05 04:29:16,123 ": the local time to the millisecond.
std::string time_stamp(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    // The offset shifts the UTC instant so that its calendar fields read as local time:
    // 02:29:16.1239 UTC at +2 h becomes 04:29:16,123.
    const auto local =
        floor<milliseconds>(now) + platform::local_utc_offset(system_clock::to_time_t(now));
    const auto day = floor<days>(local);
    const year_month_day date{day};
    const hh_mm_ss time{local - day};
    char text[40];
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d,%03d ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
        static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

}  // namespace

// unique_ptr calls this for a non-null file only, so a log never attached closes nothing.
void LogFile::Closer::operator()(std::FILE* file) const {
    std::fclose(file);
}

LogFile::LogFile(std::string path, platform::Logger* also)
    : m_path(std::move(path)), m_also(also) {}

LogFile::~LogFile() = default;

bool LogFile::attach() {
    std::lock_guard lock(m_mutex);
    if (m_file) return true;
    // A log in a folder that is not there yet gets the folder.
    const auto folder = std::filesystem::path(m_path).parent_path();
    std::error_code ignored;
    // A failure here is not reported by itself; fopen then fails too and gives the reason.
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    // Binary: lines end in "\n" on every system.
    m_file.reset(std::fopen(m_path.c_str(), "ab"));
    if (!m_file) {
        m_error = "Failed opening file " + m_path + " for writing: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool LogFile::attached() const {
    std::lock_guard lock(m_mutex);
    return m_file != nullptr;
}

void LogFile::write(platform::Level level, const std::string& message) {
    // Masking comes before printable(), while a secret still has its raw spelling.
    const std::string shown = secrets::masked(message);
    // The message is data, never a format string.
    const std::string line = time_stamp(std::chrono::system_clock::now()) +
                             platform::level_name(level) + " " + printable(shown) + "\n";
    {
        std::lock_guard lock(m_mutex);
        if (!m_file) return;
        // Every line reaches the disk at once: the process may end without warning.
        std::fwrite(line.data(), 1, line.size(), m_file.get());
        std::fflush(m_file.get());
    }
    // Outside the lock, so a slow second logger does not hold up other writers; it gets the masked
    // text without stamp or escapes.
    if (m_also) m_also->write(level, shown);
}

void HeldLog::write(platform::Level level, const std::string& message) {
    std::unique_lock lock(m_mutex);
    if (!m_log) {
        m_kept.emplace_back(level, message);
        return;
    }
    auto* log = m_log;
    lock.unlock();
    log->write(level, message);
}

void HeldLog::release_to(platform::Logger& log) {
    // Held throughout the replay, so new lines wait behind the kept ones; log must not write back
    // into this object, or it deadlocks.
    std::lock_guard lock(m_mutex);
    for (const auto& [level, message] : m_kept) log.write(level, message);
    m_kept.clear();
    m_log = &log;
}

}  // namespace mavu::shell
