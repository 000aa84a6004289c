#pragma once
// XDG_CACHE_HOME pointed at a fresh folder of the test's own for as long as the object lives,
// then put back as it was and the folder removed.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace mavu::testing {

class ScratchCacheHome {
  public:
    /// The folder is NAME-PID in the temporary folder; it does not exist yet.
    explicit ScratchCacheHome(const std::string& name)
        : m_path(std::filesystem::temp_directory_path() /
                 (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(m_path);
        if (const char* saved = std::getenv("XDG_CACHE_HOME")) m_saved = saved;
        ::setenv("XDG_CACHE_HOME", m_path.c_str(), 1);
    }
    ~ScratchCacheHome() {
        if (m_saved)
            ::setenv("XDG_CACHE_HOME", m_saved->c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchCacheHome(const ScratchCacheHome&) = delete;
    ScratchCacheHome& operator=(const ScratchCacheHome&) = delete;

    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
    std::optional<std::string> m_saved;
};

}  // namespace mavu::testing
