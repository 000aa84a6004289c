/*
 * Builds what the tests need around them (folders, files, links, drive letters, registry values,
 * environment variables) and takes it away again. The scoped classes note the earlier state in the
 * constructor and put it back in the destructor, so two objects on the same value must go in
 * reverse order of their making. Links and drive letters have a second way under wine: unix_name
 * translates the path, run_unix starts ln or rm, and await_path polls until the result shows.
 */
#include "win_test_support.h"

#include <cctype>
#include <stdexcept>

#include "platform/win/utf16.h"
#include "platform/win/win_error.h"
#include "platform/win/win_paths.h"

namespace mavu::platform::win::test {
namespace {

// The result ends with a backslash, as GetTempPathW gives it, so callers append a name directly.
std::wstring temporary_folder() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0) throw_last_error("GetTempPathW");
    return std::wstring(folder, length);
}

// Wine's own export, looked up at run time so that the program runs on Windows too.
std::string unix_name(const std::wstring& path) {
    using Lookup = char* (*)(const wchar_t*);
    // kernel32.dll is loaded in every Windows process, so its handle needs no loading or release.
    // Without the export the result is an empty string, which callers take as "no Unix name".
    const auto lookup = reinterpret_cast<Lookup>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!lookup) return {};
    char* name = lookup(path.c_str());
    if (!name) return {};
    std::string text = name;
    // wine allocates the name on the process heap and leaves it to the caller, so it is copied
    // first and then freed there.
    HeapFree(GetProcessHeap(), 0, name);
    return text;
}

// Waits up to 5 s for a path to come or go: wine starts a Unix program beside the Windows
// process and its handle is signalled at once.
bool await_path(const std::wstring& path, bool present) {
    for (int i = 0; i < 100; ++i) {
        // Comparing with present lets one loop wait for either change. A path whose attributes
        // cannot be read counts as absent.
        if ((GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) == present) return true;
        Sleep(50);
    }
    return false;
}

// A Unix program started through wine, which runs ELF files as the host does.
bool run_unix(const std::vector<std::string>& argv) {
    std::wstring line;
    for (const auto& arg : argv) {
        if (!line.empty()) line += L' ';
        // {"/bin/rm", "-f", "x"} becomes "/bin/rm" "-f" "x", each part in quotes so that spaces in
        // paths do not split it.
        line += L'"' + utf16_of(arg) + L'"';  // the test's names hold no quotes
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // With no application name given, the first quoted part is the program. CreateProcessW may
    // write into the command line, so it gets the string's own buffer and not a constant.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        return false;
    // wine does not hand on a Unix program's exit status: callers look at what it made.
    WaitForSingleObject(info.hProcess, 10000);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return true;
}

}  // namespace

ScratchFolder::ScratchFolder(std::wstring_view name) {
    // The process id keeps test programs running side by side apart. Within one process the name
    // must be unique, since a second object of the same name would empty the first one's folder.
    m_path = temporary_folder() + L"mavu-" + std::wstring(name) + L"-" +
             std::to_wstring(GetCurrentProcessId());
    // An earlier run with the same process id may have left its folder behind; clearing it makes
    // the new one start empty.
    remove_tree(m_path);
    make_folders(m_path);
}

ScratchFolder::~ScratchFolder() {
    remove_tree(m_path);
}

std::wstring ScratchFolder::operator/(std::wstring_view relative) const {
    return m_path + L"\\" + std::wstring(relative);
}

// Tries the deepest folder first and climbs only on failure. With just C:\a there, C:\a\b\c fails,
// the call for C:\a\b succeeds, and the second try makes c. A path with no backslash left to cut
// ends in an exception.
void make_folders(const std::wstring& path) {
    const std::wstring extended = extended_path(path);
    if (CreateDirectoryW(extended.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        return;
    const auto slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) throw_last_error("CreateDirectoryW");
    make_folders(path.substr(0, slash));
    if (!CreateDirectoryW(extended.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        throw_last_error("CreateDirectoryW");
}

void write_file(const std::wstring& path, std::string_view bytes) {
    const HANDLE file = CreateFileW(extended_path(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw_last_error("CreateFileW(" + utf8_of(path) + ")");
    DWORD written = 0;
    // The result is kept so that the handle is closed before anything is thrown. A short write
    // counts as a failure too.
    const BOOL ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != bytes.size()) throw std::runtime_error("cannot write " + utf8_of(path));
}

std::string read_file(const std::wstring& path) {
    // Sharing for writing lets the file be read while another process still has it open to write.
    const HANDLE file =
        CreateFileW(extended_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    // Success with zero bytes marks the end of the file. A failing read ends the loop as well, and
    // what was read up to then is returned.
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

namespace {

// Removes one entry met in its folder's listing, with the attributes the listing gave (a
// dangling link has none of its own to ask for).
void remove_entry(const std::wstring& path, DWORD attributes) {
    const std::wstring extended = extended_path(path);
    // Must come before the folder check: a link to a folder carries both attributes, and listing
    // it would delete the contents of its target.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (under_wine()) {
            // wine's Unix links: wine removes neither them nor what they lead to.
            run_unix({"/bin/rm", "-f", unix_name(path)});
            await_path(path, false);
        } else if (!RemoveDirectoryW(extended.c_str())) {
            // RemoveDirectoryW takes a link to a folder and fails on a link to a file, which is
            // left to DeleteFileW. Both remove the link itself.
            DeleteFileW(extended.c_str());
        }
        return;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // DeleteFileW refuses a read-only file, so the attribute is cleared first.
        SetFileAttributesW(extended.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(extended.c_str());
        return;
    }
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW((extended + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring_view name = data.cFileName;
            // Following ".." would climb out and delete the parent's contents. In this do-while
            // loop, continue still runs FindNextFileW.
            if (name == L"." || name == L"..") continue;
            remove_entry(path + L"\\" + std::wstring(name), data.dwFileAttributes);
        } while (FindNextFileW(find, &data));
        // The search handle keeps the folder open, so it is closed before the folder, by now
        // emptied, is removed.
        FindClose(find);
    }
    RemoveDirectoryW(extended.c_str());
}

}  // namespace

void remove_tree(const std::wstring& path) {
    // The top of the tree has no listing to take attributes from, so they are asked for here. A
    // missing path is no error, which the ScratchFolder constructor relies on.
    const DWORD attributes = GetFileAttributesW(extended_path(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) remove_entry(path, attributes);
}

bool under_wine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

namespace {

// The link's path must contain a backslash, as it is split there into folder and name. The flags
// matter only on Windows; ln makes the same kind of link for files and folders.
bool make_link(const std::wstring& link, const std::wstring& target, DWORD flags) {
    if (under_wine()) {
        const std::string unix_target = unix_name(target);
        // The link does not exist yet: its folder's Unix name and its own name.
        const auto slash = link.find_last_of(L'\\');
        const std::string unix_folder = unix_name(link.substr(0, slash));
        if (unix_target.empty() || unix_folder.empty()) return false;
        run_unix(
            {"/bin/ln", "-s", unix_target, unix_folder + "/" + utf8_of(link.substr(slash + 1))});
        return await_path(link, true);
    }
    return CreateSymbolicLinkW(link.c_str(), target.c_str(),
                               flags | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
}

}  // namespace

bool make_folder_link(const std::wstring& link, const std::wstring& target) {
    return make_link(link, target, SYMBOLIC_LINK_FLAG_DIRECTORY);
}

bool make_file_link(const std::wstring& link, const std::wstring& target) {
    return make_link(link, target, 0);
}

ScopedDrive::ScopedDrive(const std::wstring& folder) : m_folder(folder) {
    for (const wchar_t* letter : {L"M:", L"N:", L"O:", L"Q:", L"R:"}) {
        // Takes the first letter that has no root. If giving out that letter fails, no other is
        // tried and m_letter stays empty.
        if (GetDriveTypeW((std::wstring(letter) + L"\\").c_str()) != DRIVE_NO_ROOT_DIR) continue;
        if (under_wine()) {
            // The drive C: is a link in the dosdevices folder; the new letter goes beside it.
            std::string c_drive = unix_name(L"C:\\");
            while (!c_drive.empty() && c_drive.back() == '/') c_drive.pop_back();
            // A name ending in "dosdevices/c:" is kept up to its last slash, and "m:" is added for
            // the letter M.
            const auto slash = c_drive.find_last_of('/');
            const std::string target = unix_name(folder);
            if (slash == std::string::npos || target.empty()) return;
            const std::string link =
                c_drive.substr(0, slash + 1) + static_cast<char>(std::tolower(letter[0])) + ":";
            run_unix({"/bin/ln", "-s", target, link});
            // Noted before the wait, so the destructor removes the link even if the drive never
            // appears.
            m_unix_link = link;
            if (!await_path(std::wstring(letter) + L"\\", true)) return;
        } else if (!DefineDosDeviceW(0, letter, folder.c_str())) {
            return;
        }
        m_letter = letter;
        return;
    }
}

ScopedDrive::~ScopedDrive() {
    if (!m_unix_link.empty()) {
        run_unix({"/bin/rm", "-f", m_unix_link});
        await_path(m_letter + L"\\", false);
    } else if (!m_letter.empty())
        DefineDosDeviceW(DDD_REMOVE_DEFINITION, m_letter.c_str(), m_folder.c_str());
}

std::wstring own_program() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return path;
}

std::wstring program_beside(std::wstring_view name) {
    const std::wstring own = own_program();
    return own.substr(0, own.find_last_of(L'\\') + 1) + std::wstring(name);
}

RegistryValue::RegistryValue(HKEY root, std::wstring key, std::wstring name, std::wstring value)
    : m_root(root), m_key(std::move(key)), m_name(std::move(name)) {
    // The keys on the way that do not exist yet, so that they go again afterwards.
    for (std::size_t end = m_key.find(L'\\');; end = m_key.find(L'\\', end + 1)) {
        // "Software\A\B" gives Software, Software\A and then the whole key, as the last search
        // finds no backslash. This has to run before RegCreateKeyExW, which makes all missing
        // levels at once.
        const std::wstring part = m_key.substr(0, end);
        HKEY probe = nullptr;
        if (RegOpenKeyExW(m_root, part.c_str(), 0, KEY_READ, &probe) == ERROR_SUCCESS)
            RegCloseKey(probe);
        else
            m_made.push_back(part);
        if (end == std::wstring::npos) break;
    }
    HKEY handle = nullptr;
    if (RegCreateKeyExW(m_root, m_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot make the registry key " + utf8_of(m_key));
    DWORD size = 0;
    if (RegQueryValueExW(handle, m_name.c_str(), nullptr, nullptr, nullptr, &size) ==
        ERROR_SUCCESS) {
        m_had_value = true;
        // The size is in bytes, and a stored string may lack its closing null, so one more
        // character is reserved. "ab" with its null takes 6 bytes, giving 4 characters here;
        // wcsnlen then cuts the text back to 2.
        m_old.resize(size / sizeof(wchar_t) + 1);
        size = static_cast<DWORD>(m_old.size() * sizeof(wchar_t));
        RegQueryValueExW(handle, m_name.c_str(), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(m_old.data()), &size);
        m_old.resize(wcsnlen(m_old.c_str(), m_old.size()));
    }
    RegSetValueExW(handle, m_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
}

RegistryValue::~RegistryValue() {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(m_root, m_key.c_str(), 0, KEY_ALL_ACCESS, &handle) == ERROR_SUCCESS) {
        if (m_had_value)
            RegSetValueExW(handle, m_name.c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(m_old.c_str()),
                           static_cast<DWORD>((m_old.size() + 1) * sizeof(wchar_t)));
        else
            RegDeleteValueW(handle, m_name.c_str());
        RegCloseKey(handle);
    }
    // Goes from the deepest key up, and RegDeleteTreeW also takes whatever was added below in the
    // meantime. Keys that existed before are not in the list and stay.
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) RegDeleteTreeW(m_root, it->c_str());
}

ScopedVariable::ScopedVariable(std::wstring name, const std::wstring& value)
    : m_name(std::move(name)) {
    // This size counts the closing null: "abc" gives 4, and the second call returns 3, which trims
    // the string. A variable that is set but empty gives 1, so it is told apart from an absent
    // one.
    const DWORD size = GetEnvironmentVariableW(m_name.c_str(), nullptr, 0);
    if (size > 0) {
        m_had = true;
        m_old.resize(size);
        m_old.resize(GetEnvironmentVariableW(m_name.c_str(), m_old.data(), size));
    }
    SetEnvironmentVariableW(m_name.c_str(), value.c_str());
}

ScopedVariable::~ScopedVariable() {
    // A null value deletes the variable, which restores its absence; an empty string would leave
    // it set.
    SetEnvironmentVariableW(m_name.c_str(), m_had ? m_old.c_str() : nullptr);
}

}  // namespace mavu::platform::win::test
