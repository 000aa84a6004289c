#include "shell/log_file.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include "base/printable.h"
#include "base/secrets.h"

namespace mavu::shell {

LogFile::LogFile(std::string path, platform::Logger* also)
    : m_path(std::move(path)), m_also(also) {}

LogFile::~LogFile() {
    std::lock_guard lock(m_mutex);
    if (m_file) m_file->flush();
}

bool LogFile::attach() {
    std::lock_guard lock(m_mutex);
    if (m_file) return true;
    try {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(m_path, /*truncate=*/false);
        // Not registered with spdlog's registry: the file belongs to this object alone.
        auto file = std::make_shared<spdlog::logger>("mavu", std::move(sink));
        // Lines end in "\n" on every system (spdlog's default on Windows is "\r\n").
        file->set_formatter(std::make_unique<spdlog::pattern_formatter>(
            "%Y-%m-%d %H:%M:%S,%e %v", spdlog::pattern_time_type::local, std::string("\n")));
        file->set_level(spdlog::level::trace);
        // Every line reaches the disk at once: the process may end without warning.
        file->flush_on(spdlog::level::trace);
        m_file = std::move(file);
        return true;
    } catch (const std::exception& e) {
        m_error = e.what();
        return false;
    }
}

bool LogFile::attached() const {
    std::lock_guard lock(m_mutex);
    return m_file != nullptr;
}

void LogFile::write(platform::Level level, const std::string& message) {
    std::shared_ptr<spdlog::logger> file;
    {
        std::lock_guard lock(m_mutex);
        file = m_file;
    }
    if (!file) return;
    const std::string shown = secrets::masked(message);
    // The message is data, never a format string.
    file->log(spdlog::level::debug, "{} {}", platform::level_name(level), printable(shown));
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
    std::lock_guard lock(m_mutex);
    for (const auto& [level, message] : m_kept) log.write(level, message);
    m_kept.clear();
    m_log = &log;
}

}  // namespace mavu::shell
