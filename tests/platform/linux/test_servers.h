#pragma once
// What the desktop tests start for themselves: child programs, an Xvfb server, a private D-Bus
// session and temporary folders. Every wait is bounded; every child is stopped by its process
// id when its owner goes.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

/// A fresh folder, removed with everything in it on destruction.
class TempDir {
  public:
    TempDir();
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

/// Calls done every 10 ms until it holds or the seconds have passed; its last answer.
bool wait_until(const std::function<bool()>& done, double seconds);

/// Writes text to the file, creating its folders; mode as for chmod.
void write_file(const std::filesystem::path& file, const std::string& text, unsigned mode = 0644);
/// The whole file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& file);

}  // namespace mavu::testing
