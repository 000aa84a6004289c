#include "platform/linux/files_std.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/linux/trusted_places.h"

namespace mavu::linux_backend {
namespace {

using namespace std::string_view_literals;

// Environment names of the program's vocabulary and their Linux counterparts.
struct VariableRow {
    std::string_view name;
    const char* variable;
};
constexpr std::array<VariableRow, 1> k_variables = {{{"USERPROFILE", "HOME"}}};

// The discovery profile. The Windows Recycle Bin is the Trash here; the music of programs
// ("Program Files (x86)", "AppData") is what lies under /usr and in the hidden data folders.
constexpr std::array k_film_parts = {"/.local/share/Trash/"sv};
constexpr std::array k_music_prefixes = {"/usr/"sv};
constexpr std::array k_music_parts = {"/.local/"sv, "/.cache/"sv, "/.config/"sv, "/.var/"sv};

// Each application of the slot table by its Linux names: the program in a "bin" folder, its
// desktop entry in an "applications" folder.
constexpr std::array<platform::SlotName, 37> k_slots = {{
    {"telegram-desktop", "bin", "telegram"},
    {"telegram-desktop.desktop", "applications", "telegram"},
    {"org.telegram.desktop.desktop", "applications", "telegram"},
    {"viber.desktop", "applications", "viber"},
    {"google-chrome", "bin", "chrome"},
    {"google-chrome-stable", "bin", "chrome"},
    {"google-chrome.desktop", "applications", "chrome"},
    {"subl", "bin", "sublime"},
    {"sublime_text.desktop", "applications", "sublime"},
    {"skypeforlinux", "bin", "skype"},
    {"skypeforlinux.desktop", "applications", "skype"},
    {"teamviewer", "bin", "teamviewer"},
    {"com.teamviewer.TeamViewer.desktop", "applications", "teamviewer"},
    {"obs", "bin", "obsstudio"},
    {"com.obsproject.Studio.desktop", "applications", "obsstudio"},
    {"microsoft-edge", "bin", "microsoft_edge"},
    {"microsoft-edge.desktop", "applications", "microsoft_edge"},
    {"gnome-calendar", "bin", "calendar"},
    {"org.gnome.Calendar.desktop", "applications", "calendar"},
    {"zoom", "bin", "zoom"},
    {"Zoom.desktop", "applications", "zoom"},
    {"designer", "bin", "qt_designer"},
    {"designer-qt5", "bin", "qt_designer"},
    {"vlc", "bin", "vlc"},
    {"vlc.desktop", "applications", "vlc"},
    {"org.videolan.VLC.desktop", "applications", "vlc"},
    {"kdenlive", "bin", "kdenlive"},
    {"org.kde.kdenlive.desktop", "applications", "kdenlive"},
    {"start-tor-browser", "Browser", "tor_browser"},
    {"torbrowser.desktop", "applications", "tor_browser"},
    {"firefox-developer-edition", "bin", "firefox_developer"},
    {"firefox-developer-edition.desktop", "applications", "firefox_developer"},
    {"firefox", "bin", "firefox"},
    {"firefox-esr", "bin", "firefox"},
    {"firefox.desktop", "applications", "firefox"},
    {"firefox-esr.desktop", "applications", "firefox"},
    {"binance", "bin", "binance"},
}};

constexpr platform::DiscoveryProfile k_linux{
    '/', ".mkv", {}, k_film_parts, ".mp3", k_music_prefixes, k_music_parts, k_slots};

// Kernel and device trees under "/" that hold no one's documents or programs. They are other
// file systems as a rule; naming them also keeps them out where they are not.
constexpr std::array k_skipped_at_root = {"proc"sv, "sys"sv, "dev"sv};

// Large reads: one getdents64 call lists thousands of entries.
constexpr std::size_t k_listing_buffer = 256 * 1024;

// The most folder descriptors the walk holds at once, the root's included. Held one per level,
// a deep chain of folders would use up the process's descriptors and silently cut the walk.
constexpr std::size_t k_open_folders = 32;

struct LinuxDirent {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

class Entry final : public platform::WalkEntry {
  public:
    int folder_fd = -1;
    const char* c_name = nullptr;
    bool link = false;
    bool is_file() const override {
        if (!link) return true;
        struct stat st {};
        return ::fstatat(folder_fd, c_name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    bool may_launch() const override {
        std::string path(folder);
        if (path != "/") path += '/';
        path += name;
        return trusted_launcher(path).has_value();
    }
};

class Walker {
  public:
    Walker(const std::function<void(const platform::WalkEntry&)>& visit)
        : m_visit(visit), m_buffer(k_listing_buffer) {}

    void run(const std::string& root) {
        const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return;
        }
        m_device = st.st_dev;
        m_path = root;
        while (m_path.size() > 1 && m_path.back() == '/') m_path.pop_back();
        m_at_slash = m_path == "/";
        const auto slash = m_path.find_last_of('/');
        enter(fd, st.st_ino, slash == std::string::npos || m_at_slash ? m_path.size() : slash + 1);
        descend();
    }

  private:
    // A folder being walked: its descriptor (-1 while closed to stay within k_open_folders), its
    // inode, where its own name starts in the path and the path's length, and its subfolders'
    // names (NUL-terminated, one after the other in the arena). The root's frame is never
    // closed; below it the open frames are the deepest ones.
    struct Frame {
        int fd;
        ino_t inode;
        std::size_t name_start;
        std::size_t path_length;
        std::size_t names_begin;
        std::size_t next;
        std::size_t names_end;
    };

    void enter(int fd, ino_t inode, std::size_t name_start) {
        const std::size_t begin = m_names.size();
        list(fd, name_start);
        m_stack.push_back({fd, inode, name_start, m_path.size(), begin, begin, m_names.size()});
        ++m_open;
        if (m_stack.size() > 1) m_lowest_open = std::min(m_lowest_open, m_stack.size() - 1);
    }

    void descend() {
        while (!m_stack.empty()) {
            Frame& f = m_stack.back();
            if (f.next == f.names_end) {
                if (f.fd >= 0) {
                    ::close(f.fd);
                    --m_open;
                }
                m_names.resize(f.names_begin);
                m_stack.pop_back();
                continue;
            }
            if (f.fd < 0 && !reopen_top()) continue;
            if (m_open >= k_open_folders) close_shallowest();
            const char* name = m_names.data() + f.next;
            const std::size_t length = std::strlen(name);
            f.next += length + 1;
            const int fd = ::openat(f.fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) continue;  // unlistable, or replaced by a link since it was listed
            struct stat st {};
            if (::fstat(fd, &st) != 0 || st.st_dev != m_device) {
                ::close(fd);
                continue;
            }
            m_path.resize(f.path_length);
            if (m_path != "/") m_path += '/';
            const std::size_t name_start = m_path.size();
            m_path.append(name, length);
            enter(fd, st.st_ino, name_start);
        }
    }

    // Closes the shallowest open frame below the top, never the root's. False when there is
    // none.
    bool close_shallowest() {
        const std::size_t top = m_stack.size() - 1;
        while (m_lowest_open < top && m_stack[m_lowest_open].fd < 0) ++m_lowest_open;
        if (m_lowest_open >= top) return false;
        ::close(m_stack[m_lowest_open].fd);
        m_stack[m_lowest_open].fd = -1;
        --m_open;
        ++m_lowest_open;
        return true;
    }

    // Opens the top frame's folder again, name by name from its deepest open ancestor, none of
    // them through a link, and each only while it is still the folder that was listed (same
    // device and inode): a folder renamed or replaced meanwhile is not entered by its old name.
    // The deepest of the reopened levels stay open for the frames that come next. When a level
    // is gone, its remaining subfolders and those of the levels below it are skipped.
    bool reopen_top() {
        while (m_open + 2 > k_open_folders && close_shallowest()) {
        }
        const std::size_t top = m_stack.size() - 1;
        std::size_t from = top;
        while (m_stack[from - 1].fd < 0) --from;
        const std::size_t room = m_open + 2 > k_open_folders ? 1 : k_open_folders - m_open - 1;
        const std::size_t keep_from = top + 1 - std::min(room, top + 1 - from);
        int parent = m_stack[from - 1].fd;
        for (std::size_t level = from; level <= top; ++level) {
            const int fd = open_again(parent, m_stack[level]);
            if (level - 1 >= from && level - 1 < keep_from) ::close(parent);
            if (fd < 0) {
                for (std::size_t gone = level; gone <= top; ++gone)
                    m_stack[gone].next = m_stack[gone].names_end;
                return false;
            }
            if (level >= keep_from) {
                m_stack[level].fd = fd;
                ++m_open;
                m_lowest_open = std::min(m_lowest_open, level);
            }
            parent = fd;
        }
        return true;
    }

    // m_path still starts with the path of every frame on the stack: it is only cut back to
    // the top's path when the next subfolder is entered.
    int open_again(int parent, const Frame& f) const {
        const std::string name = m_path.substr(f.name_start, f.path_length - f.name_start);
        const int fd =
            ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return -1;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_dev != m_device || st.st_ino != f.inode) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    bool skipped_folder(std::string_view name) const {
        if (!m_at_slash || m_path != "/") return false;
        for (auto skipped : k_skipped_at_root)
            if (name == skipped) return true;
        return false;
    }

    void add_folder(const char* name) {
        if (skipped_folder(name)) return;
        m_names.append(name);
        m_names.push_back('\0');
    }

    void list(int fd, std::size_t name_start) {
        Entry entry;
        entry.folder = m_path;
        entry.folder_name = std::string_view(m_path).substr(name_start);
        entry.folder_fd = fd;
        for (;;) {
            const long n = ::syscall(SYS_getdents64, fd, m_buffer.data(), m_buffer.size());
            if (n <= 0) return;
            for (long at = 0; at < n;) {
                const auto* d = reinterpret_cast<const LinuxDirent*>(m_buffer.data() + at);
                at += d->d_reclen;
                const char* name = d->d_name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
                unsigned char type = d->d_type;
                if (type == DT_UNKNOWN) type = type_by_stat(fd, name);
                if (type == DT_DIR) {
                    add_folder(name);
                    continue;
                }
                if (type != DT_REG && type != DT_LNK) continue;
                entry.name = name;
                entry.c_name = name;
                entry.link = type == DT_LNK;
                m_visit(entry);
            }
        }
    }

    static unsigned char type_by_stat(int fd, const char* name) {
        struct stat st {};
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
        if (S_ISDIR(st.st_mode)) return DT_DIR;
        if (S_ISREG(st.st_mode)) return DT_REG;
        if (S_ISLNK(st.st_mode)) return DT_LNK;
        return DT_UNKNOWN;
    }

    const std::function<void(const platform::WalkEntry&)>& m_visit;
    std::vector<char> m_buffer;
    std::string m_path;
    std::string m_names;
    std::vector<Frame> m_stack;
    std::size_t m_open = 0;         // open frame descriptors
    std::size_t m_lowest_open = 1;  // no frame between the root's and this one is open
    dev_t m_device = 0;
    bool m_at_slash = false;
};

}  // namespace

const platform::DiscoveryProfile& linux_discovery_profile() {
    return k_linux;
}

std::optional<std::string> StdFileSystem::environment(const std::string& name) {
    const char* variable = name.c_str();
    for (const auto& row : k_variables)
        if (row.name == name) variable = row.variable;
    const char* value = std::getenv(variable);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::string StdFileSystem::working_directory() {
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return ".";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

const platform::DiscoveryProfile& StdFileSystem::discovery_profile() {
    return k_linux;
}

void StdFileSystem::walk(const std::string& root,
                         const std::function<void(const platform::WalkEntry&)>& visit) {
    Walker(visit).run(root);
}

}  // namespace mavu::linux_backend
