#pragma once
// The user's settings file: `key = value` lines, "#" starting a comment line, read once at
// start. Every field of Settings is read through one row of a single table (settings_file.cpp),
// so a new setting is one field in settings.h and one row there.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "platform/paths.h"

namespace mavu {

/// A settings file that cannot be used; the message names the file, the line and the key
/// ("PATH:3: geolocation_host: ..."). The program says it and does not start.
class SettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// How a value is checked before it is taken.
enum class SettingKind {
    Text,     ///< anything on the line but control characters; spaces inside kept
    Address,  ///< http:// or https:// with a host, no blanks, query or fragment; trailing "/" cut
};

/// One setting: its key in the file, the field it fills, how its value is checked, and whether
/// it is a secret (masked when printed, also read from MAVU_<KEY>, never logged or echoed).
struct SettingRow {
    std::string_view key;
    std::string Settings::*member;
    SettingKind kind = SettingKind::Text;
    bool secret = false;
};

/// The table: one row per field of Settings, in the order they are printed.
std::span<const SettingRow> setting_rows();

/// Looks up an environment variable; nullptr when unset.
using EnvLookup = platform::EnvLookup;

/// The file "settings" in the system's settings folder (platform::config_folder):
/// $XDG_CONFIG_HOME/mavu/settings, or $HOME/.config/mavu/settings when XDG_CONFIG_HOME is unset
/// or not absolute, on Linux. Empty when neither gives a folder.
std::string settings_file_path(const EnvLookup& env);

/// Reads the lines of a settings file over the given values. `source` names the file in error
/// messages. Throws SettingsError for a line without "=", an unknown or repeated key, or a value
/// its kind does not accept; the first such line stops the reading. An error names the line by
/// its number and key and never repeats a secret's value or a line without "=" (it may be a
/// key pasted on its own).
Settings read_settings(std::istream& in, const std::string& source, Settings settings = {},
                       std::span<const SettingRow> rows = setting_rows());

/// Secrets (API keys) may come from the environment as MAVU_<KEY> with the key upper-cased;
/// a variable set there wins over the file. Other settings are read from the file only.
void apply_environment(Settings& settings, const EnvLookup& env,
                       std::span<const SettingRow> rows = setting_rows());

/// The largest settings file read: some thirty lines of a few hundred characters at most fit
/// many times over.
inline constexpr std::size_t k_settings_file_max_bytes = 64 * 1024;

/// The bytes of the settings file at path; nullopt when there is nothing there (the file or a
/// folder on its way does not exist). Anything else that keeps it from being read throws
/// SettingsError naming the file and the reason ("PATH: is a folder, not a file"): a symbolic
/// link to nothing or in a loop, a folder on the way that cannot be searched or is a file, a
/// path that is not a regular file once links are followed (a FIFO is never opened, so the
/// start cannot hang on one), a file that cannot be opened, or one over
/// k_settings_file_max_bytes.
std::optional<std::string> read_settings_file(const std::string& path);

/// The settings in force at start: the defaults, then the file at settings_file_path() when
/// read_settings_file() finds one, then the environment. Throws SettingsError when the file is
/// there but cannot be read or holds a bad line.
Settings load_settings(const EnvLookup& env);

/// Keeps the value of every secret (secrets::keep), so that no log line, terminal line or
/// error shows it from then on. Start-up calls it once the settings are in force.
void keep_secrets(const Settings& settings, std::span<const SettingRow> rows = setting_rows());

/// Every setting as a `key = value` line in the table's order, secrets masked, for
/// `mavu --print-settings`.
std::string settings_text(const Settings& settings,
                          std::span<const SettingRow> rows = setting_rows());

/// The environment variable a secret may come from: "MAVU_" + the key upper-cased.
std::string environment_name(std::string_view key);

}  // namespace mavu
