/*
 * Turns a Windows-style shortcut request into a ".desktop" launcher. The writer normalises the
 * link path, picks the destination from the end of its folder, chooses the program to run and
 * hands the text from desktop_entry to write_file. That text is escaped on the way in, and
 * write_file replaces the launcher through a temporary file.
 */
#include "platform/linux/shortcuts_desktop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace mavu::linux_backend {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view k_own_program = "Mavu - Dozev Zavar Zavodedir.exe";

// Shortcut folders of the program's vocabulary (under the user profile) and the launcher
// folder each stands for. Startup lies inside Programs, so it is tested first.
struct FolderRow {
    // Compared with a path that already went through with_slashes, so it uses "/" and has no
    // trailing one; the match is case-sensitive.
    std::string_view windows_suffix;
    // A pointer to member lets the table stay constexpr while the folder itself comes from each
    // writer's own m_folders.
    std::string LauncherFolders::*folder;
};
constexpr std::array<FolderRow, 2> k_folders = {{
    {"/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup", &LauncherFolders::autostart},
    {"/AppData/Roaming/Microsoft/Windows/Start Menu/Programs", &LauncherFolders::applications},
}};

std::string with_slashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// A variable that is set but empty counts as unset, so an empty XDG_DATA_HOME still gives the
// folder under HOME.
std::string env_or(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

// Desktop Entry string escapes.
std::string escape_value(std::string_view text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\\')
            out += "\\\\";
        else if (ch == '\n')
            out += "\\n";
        else
            out += ch;
    }
    return out;
}

// One Exec argument: quoted, with the characters that are special inside quotes escaped, and
// "%" doubled so that it is not a field code.
std::string exec_argument(std::string_view arg) {
    std::string out = "\"";
    for (char ch : arg) {
        // The backslash goes in before the character it protects: a$b becomes "a\$b", and 100%
        // becomes "100%%".
        if (ch == '"' || ch == '`' || ch == '$' || ch == '\\') out += '\\';
        if (ch == '%') out += '%';
        out += ch;
    }
    return out + "\"";
}

// The text goes to a ".part" file in the same folder first. The rename then stays on one
// filesystem and swaps the launcher in one step, so a reader sees the old text or the new, not
// half of it.
void write_file(const fs::path& file, const std::string& text) {
    const fs::path temporary = file.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Pushes buffered text out now, so that a full disk shows in the stream state tested next.
        out.flush();
        if (!out) throw std::runtime_error("cannot write the launcher " + file.string());
    }
    // Desktop environments run launchers on the desktop only when they are executable.
    ::chmod(temporary.c_str(), 0755);
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) {
        fs::remove(temporary, ec);
        throw std::runtime_error("cannot write the launcher " + file.string());
    }
}

}  // namespace

LauncherFolders user_launcher_folders() {
    const std::string home = env_or("HOME", ".");
    return {env_or("XDG_DATA_HOME", home + "/.local/share") + "/applications",
            env_or("XDG_CONFIG_HOME", home + "/.config") + "/autostart"};
}

std::string running_executable() {
    std::error_code ec;
    // The kernel's link to the running binary. If it cannot be read, the bare name is left to be
    // looked up in PATH when the launcher runs.
    const auto path = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("mavu") : path.string();
}

std::string desktop_entry(const std::string& name, const std::string& program,
                          const std::string& folder) {
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + escape_value(name) + "\n";
    // Two layers, in this order: quoting for Exec, then the string escapes of the file format,
    // which double the backslashes of the first. a$b becomes "a\$b" and is stored as "a\\$b".
    text += "Exec=" + escape_value(exec_argument(program)) + "\n";
    if (!folder.empty()) text += "Path=" + escape_value(folder) + "\n";
    text += "Terminal=false\n";
    return text;
}

void DesktopShortcutWriter::write(const std::string& link, const std::string& target) {
    const fs::path link_path = with_slashes(link);
    const std::string link_folder = link_path.parent_path().string();
    fs::path folder = link_folder;
    for (const auto& row : k_folders) {
        // Testing only the end of the path makes the match independent of the drive and the user's
        // profile folder.
        if (!link_folder.ends_with(row.windows_suffix)) continue;
        folder = m_folders.*row.folder;
        std::error_code ec;
        // A failure here is not reported on its own; without the folder, write_file fails and
        // throws.
        fs::create_directories(folder, ec);
        break;
    }
    const fs::path target_path = with_slashes(target);
    const std::string program =
        target_path.filename() == k_own_program ? m_executable : target_path.string();
    // stem drops only the last extension: "Notes.v2.lnk" gives "Notes.v2". The new extension is
    // therefore appended, since replacing would lose ".v2".
    const std::string name = link_path.stem().string();
    write_file(folder / (name + ".desktop"),
               desktop_entry(name, program, target_path.parent_path().string()));
}

}  // namespace mavu::linux_backend
