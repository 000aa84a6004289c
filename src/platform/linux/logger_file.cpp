/*
 * Writes log lines to a file through an spdlog logger of its own, with the program's levels mapped
 * to spdlog's.
 */
#include "platform/linux/logger_file.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <stdexcept>

namespace mavu::linux_backend {
namespace {

spdlog::level::level_enum spdlog_level(platform::Level level) {
    switch (level) {
        case platform::Level::Debug:
            return spdlog::level::debug;
        case platform::Level::Info:
            return spdlog::level::info;
        case platform::Level::Warning:
            return spdlog::level::warn;
        case platform::Level::Error:
            return spdlog::level::err;
    }
    // Reached only by a value outside the enumerators.
    return spdlog::level::info;
}

}  // namespace

FileLogger::FileLogger(const std::string& path) {
    try {
        // The false means append instead of truncate; the _mt sink takes a lock for each line.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
        m_logger = std::make_shared<spdlog::logger>("mavu", std::move(sink));
    } catch (const spdlog::spdlog_ex& e) {
        throw std::runtime_error("cannot open the log file " + path + ": " + e.what());
    }
    m_logger->set_pattern("%Y-%m-%d %H:%M:%S,%e %v");
    // An spdlog logger starts at info, so debug lines would be dropped without this.
    m_logger->set_level(spdlog::level::debug);
    // Every line reaches the file at once: the log is read after crashes and while running.
    m_logger->flush_on(spdlog::level::debug);
}

FileLogger::~FileLogger() = default;

void FileLogger::write(platform::Level level, const std::string& message) {
    // The message is passed as an argument, so braces in it are not read as a format. The level is
    // written here because the pattern leaves it out.
    m_logger->log(spdlog_level(level), "{} {}", platform::level_name(level), message);
}

}  // namespace mavu::linux_backend
