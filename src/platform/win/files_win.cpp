/*
 * Walks a folder tree and hands each entry that is not a folder to a visitor, and answers for the
 * environment and working folder. The walk is depth first without recursion: list reports a
 * folder's files and saves the names of its subfolders, then descend takes the names one by one
 * from a stack of frames. The folder's path is held twice, in the program's UTF-8 form and in the
 * system's wide form, and both must be cut and extended together. Buffers and the one Entry are
 * reused throughout.
 */
#include "platform/win/files_win.h"

#include <memory>
#include <string_view>
#include <vector>

#include "platform/paths.h"
#include "platform/win/trusted_places_win.h"
#include "platform/win/utf16.h"
#include "platform/win/win_paths.h"

namespace mavu::platform::win {
namespace {

// Cloud-files placeholders carry IO_REPARSE_TAG_CLOUD with a variant in bits 12 to 15.
constexpr DWORD k_cloud_tag = 0x9000001A;
constexpr DWORD k_cloud_variant_bits = 0x0000F000;

struct FindCloser {
    void operator()(HANDLE handle) const { FindClose(handle); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

// "." and ".." turn up in folder listings; following them would walk the same folders again.
bool is_dot_name(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// The UTF-8 form of a name into a buffer that is reused, so that the walk does not allocate per
// entry once the buffer has grown.
void set_utf8(std::string& out, std::wstring_view name) {
    const int size = static_cast<int>(name.size());
    // The first call only measures. With the length passed in, no terminating zero is counted or
    // written.
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, name.data(), size, nullptr, 0, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(bytes > 0 ? bytes : 0));
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, name.data(), size, out.data(), bytes, nullptr, nullptr);
}

// One object serves the whole walk. Its wide name points into the find buffer and its wide folder
// at the walker's path, both overwritten later, so an entry is good only during the visit.
class Entry final : public platform::WalkEntry {
  public:
    const std::wstring* wide_folder = nullptr;
    std::wstring_view wide_name;
    DWORD attributes = 0;
    // Looked up at the first may_launch and then kept for the rest of the walk; mutable because
    // that method is const.
    mutable std::optional<std::vector<std::wstring>> trusted;

    std::wstring wide_path() const {
        std::wstring path = *wide_folder;
        if (path.back() != L'\\') path += L'\\';
        path += wide_name;
        return path;
    }
    bool is_file() const override {
        // list has already set folders aside, so without a reparse point this is a file. A link
        // whose target is gone or is a folder is not.
        if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
        // A link: what it leads to decides.
        const DWORD target = GetFileAttributesW(wide_path().c_str());
        return target != INVALID_FILE_ATTRIBUTES && !(target & FILE_ATTRIBUTE_DIRECTORY);
    }
    bool may_launch() const override {
        if (!trusted) trusted = trusted_folders();
        return trusted_launcher(wide_path(), *trusted);
    }
};

class Walker {
  public:
    explicit Walker(const std::function<void(const platform::WalkEntry&)>& visit)
        : m_visit(visit) {}

    void run(const std::string& root) {
        m_path = root;
        // One character is always left, so "/" stays "/".
        while (m_path.size() > 1 && (m_path.back() == '/' || m_path.back() == '\\'))
            m_path.pop_back();
        m_at_slash = m_path == "/";
        try {
            m_wide = extended_path(full_path(m_at_slash ? "\\" : m_path));
        } catch (const std::exception&) {
            return;  // a root the system cannot read as a path is a folder that cannot be listed
        }
        const auto slash = m_path.find_last_of("/\\");
        // Start of the folder's own name: "C:\Users\me" has its last separator at 8, so the name
        // starts at 9. The root "/" and a path without separators get an empty name.
        const std::size_t name_start =
            m_at_slash || slash == std::string::npos ? m_path.size() : slash + 1;
        enter(name_start);
        descend();
    }

  private:
    // A folder being walked: where its own name starts in the path, the lengths of its path in
    // both forms, and its subfolders' names (NUL-terminated, one after the other in the arena).
    struct Frame {
        std::size_t name_start;
        std::size_t path_length;
        std::size_t wide_length;
        std::size_t names_begin;
        std::size_t next;
        std::size_t names_end;
    };

    // The order matters: list appends the subfolders' names to m_names, so the size before and
    // after it marks this folder's range.
    void enter(std::size_t name_start) {
        const std::size_t begin = m_names.size();
        list(name_start);
        m_stack.push_back({name_start, m_path.size(), m_wide.size(), begin, begin, m_names.size()});
    }

    void descend() {
        while (!m_stack.empty()) {
            Frame& f = m_stack.back();
            if (f.next == f.names_end) {
                // Names are stacked like the frames: a finished folder's names are the last in the
                // arena, so cutting back to its start leaves its parents' names intact.
                m_names.resize(f.names_begin);
                m_stack.pop_back();
                continue;
            }
            // With subfolders A and B the range holds "A", zero, "B", zero: next goes from 0 to 2
            // to 4, which is the end.
            const std::wstring_view name(m_names.data() + f.next);
            f.next += name.size() + 1;
            // Cuts off whatever the previous subfolder added. The two lengths differ, one counting
            // UTF-8 bytes and the other wide characters.
            m_path.resize(f.path_length);
            m_wide.resize(f.wide_length);
            if (m_path != "/") m_path += '\\';
            const std::size_t name_start = m_path.size();
            set_utf8(m_utf8, name);
            m_path += m_utf8;
            if (m_wide.back() != L'\\') m_wide += L'\\';
            m_wide += name;
            // f and name point into storage that enter may reallocate, so neither may be used
            // after this call.
            enter(name_start);
        }
    }

    void list(std::size_t name_start) {
        WIN32_FIND_DATAW data;
        std::wstring pattern = m_wide;
        if (pattern.back() != L'\\') pattern += L'\\';
        pattern += L'*';
        const FindHandle find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                               FindExSearchNameMatch, nullptr,
                                               FIND_FIRST_EX_LARGE_FETCH));
        if (find.get() == INVALID_HANDLE_VALUE) return;  // unlistable: skipped quietly
        m_entry.folder = m_path;
        m_entry.folder_name = std::string_view(m_path).substr(name_start);
        m_entry.wide_folder = &m_wide;
        do {
            const wchar_t* name = data.cFileName;
            if (is_dot_name(name)) continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // The second value holds a reparse tag only when the attributes say so, which
                // enters_folder checks first.
                if (enters_folder(data.dwFileAttributes, data.dwReserved0)) {
                    // Saved for later instead of entered now, so only one find handle is open at a
                    // time, however deep the tree.
                    m_names.append(name);
                    m_names.push_back(L'\0');
                }
                continue;
            }
            m_entry.wide_name = name;
            m_entry.attributes = data.dwFileAttributes;
            set_utf8(m_utf8, m_entry.wide_name);
            m_entry.name = m_utf8;
            m_visit(m_entry);
        } while (FindNextFileW(find.get(), &data));
    }

    // Held by reference, so the visitor must outlive the walker; walk makes a walker for one call
    // only.
    const std::function<void(const platform::WalkEntry&)>& m_visit;
    Entry m_entry;
    std::string m_path;   // the folder in the program's form
    std::wstring m_wide;  // the same folder as the system opens it ("\\?\C:\...")
    std::wstring m_names;
    std::string m_utf8;
    std::vector<Frame> m_stack;
    bool m_at_slash = false;
};

}  // namespace

bool enters_folder(DWORD attributes, DWORD reparse_tag) {
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    // Clearing the variant bits turns 0x9000301A into 0x9000001A, which matches; a tag of 0 stays
    // 0 and does not.
    return (reparse_tag & ~k_cloud_variant_bits) == k_cloud_tag;
}

std::optional<std::string> WinFileSystem::environment(const std::string& name) {
    const char* value = platform::process_environment(name.c_str());
    // An unset variable gives nullopt, while one set to nothing gives an empty string.
    if (!value) return std::nullopt;
    return std::string(value);
}

std::string WinFileSystem::working_directory() {
    std::wstring folder(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
        if (length == 0) return ".";
        // On success the length leaves out the terminating zero, so it is below the buffer's size.
        // A folder of 300 characters first answers 301, and the next round, with room for 301,
        // returns 300. The loop also copes with the folder changing in between.
        if (length < folder.size()) {
            folder.resize(length);
            return utf8_of(folder);
        }
        folder.resize(length);  // the size asked for, with its terminating zero
    }
}

const platform::DiscoveryProfile& WinFileSystem::discovery_profile() {
    return platform::windows_discovery_profile();
}

void WinFileSystem::walk(const std::string& root,
                         const std::function<void(const platform::WalkEntry&)>& visit) {
    Walker(visit).run(root);
}

}  // namespace mavu::platform::win
