#pragma once
// What the desktop tests start for themselves: child programs, an Xvfb server, a private D-Bus
// session and temporary folders. Every wait is bounded; every child is stopped by its process
// id when its owner goes.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/logger.h"

namespace mavu::testing {

using Environment = std::vector<std::pair<std::string, std::string>>;

/// A program started from an argument vector with extra environment variables, its standard
/// output read through a pipe, its standard error discarded. Stopped with SIGTERM (SIGKILL
/// after 2 s) and collected on destruction.
class Child {
  public:
    explicit Child(const std::vector<std::string>& argv, const Environment& env = {});
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }
    /// The next line of its output without the line break; nothing when none comes within the
    /// time or the output has ended.
    std::optional<std::string> read_line(double seconds);
    /// Lines until one equals last or the time runs out; the lines read, last included.
    std::vector<std::string> read_until(const std::string& last, double seconds);

  private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

/// An Xvfb server on a display number of its own choosing (-displayfd).
class Xvfb {
  public:
    Xvfb();
    /// ":N"
    const std::string& display() const { return m_display; }

  private:
    Child m_server;
    std::string m_display;
};

/// A fresh folder (mode 0700) in parent, removed with everything in it on destruction.
class TempDir {
  public:
    explicit TempDir(const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~TempDir();
    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

/// A private D-Bus session bus. Its configuration names one folder of activatable services, an
/// empty one, so no service installed on the machine (a notification daemon) is started on it.
class DbusSession {
  public:
    DbusSession();
    const std::string& address() const { return m_address; }

  private:
    TempDir m_dir;
    std::unique_ptr<Child> m_daemon;
    std::string m_address;
};

/// Sets an environment variable for the owner's life, then puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const std::string& name, const std::string& value);
    ~ScopedEnv();

  private:
    std::string m_name;
    std::optional<std::string> m_old;
};

/// A folder of the build tree for TempDirs whose files must count as kept where only root or
/// this user can change them: the shared temporary folder is writable by everyone.
std::filesystem::path private_temp_root();

/// Whether the folder and every folder above it are owned by root or this user and writable by
/// nobody else (a group write bit only for group 0). The tests' own check, to skip what needs
/// such a folder on a machine whose build tree is not in one.
bool private_chain(const std::filesystem::path& folder);

/// A tree in private_temp_root() for the tests of where programs are started from, with the
/// environment pointing into it for the owner's life: HOME is root()/home, $XDG_DATA_HOME is
/// unset (so ~/.local/share) and $XDG_DATA_DIRS is root()/share. The umask is 022 meanwhile, so
/// that what the tests make is writable by its owner only.
class PrivateHome {
  public:
    PrivateHome();
    ~PrivateHome();
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    const std::filesystem::path& root() const { return m_dir.path(); }
    std::filesystem::path programs() const { return root() / "home/.local/bin"; }
    std::filesystem::path entries() const { return root() / "home/.local/share/applications"; }
    std::filesystem::path shared_entries() const { return root() / "share/applications"; }

  private:
    unsigned m_umask;
    TempDir m_dir;
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
};

/// A log that keeps every message, and the warnings apart; safe from several threads (read it
/// once the writers are done).
class RecordingLog final : public platform::Logger {
  public:
    void write(platform::Level level, const std::string& message) override {
        std::lock_guard lock(m_mutex);
        lines.push_back(message);
        if (level == platform::Level::Warning) warnings.push_back(message);
    }
    std::vector<std::string> lines;
    std::vector<std::string> warnings;

  private:
    std::mutex m_mutex;
};

/// Calls done every 10 ms until it holds or the seconds have passed; its last answer.
bool wait_until(const std::function<bool()>& done, double seconds);

/// Writes text to the file, creating its folders; mode as for chmod.
void write_file(const std::filesystem::path& file, const std::string& text, unsigned mode = 0644);
/// The whole file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& file);

}  // namespace mavu::testing
