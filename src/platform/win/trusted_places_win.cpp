/*
 * Decides whether a file may be started by comparing its resolved location with a short list of
 * known folders. trusted_folders resolves the folders through real_path, and trusted_launcher does
 * the same for the file, so links on either side are followed before within_folder compares the
 * two. Nothing is kept between calls; a caller with several files can fetch the folders once and
 * pass them to the two-argument overload.
 */
#include "platform/win/trusted_places_win.h"

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <array>
#include <memory>

#include "platform/win/win_paths.h"

namespace mavu::platform::win {
namespace {

struct CloseHandleDeleter {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, CloseHandleDeleter>;

const std::array<const KNOWNFOLDERID*, 4> k_places = {&FOLDERID_ProgramFiles,
                                                      &FOLDERID_ProgramFilesX86,
                                                      &FOLDERID_CommonStartMenu, &FOLDERID_Profile};

std::wstring known_folder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path))) folder = path;
    // Freed on failure too, as SHGetKnownFolderPath requires; CoTaskMemFree accepts null.
    CoTaskMemFree(path);
    return folder;
}

}  // namespace

std::vector<std::wstring> trusted_folders() {
    std::vector<std::wstring> folders;
    for (const auto* id : k_places) {
        const std::wstring folder = known_folder(*id);
        // An empty name means the system gave no path for this folder, and the remaining places
        // still count.
        if (folder.empty()) continue;
        // A Program Files folder may itself be moved with a link; compare real with real.
        folders.push_back(real_path(folder).value_or(folder));
    }
    return folders;
}

// The path must be absolute, because extended_path puts a prefix in front of it without resolving
// it.
std::optional<std::wstring> real_path(const std::wstring& path) {
    // No access asked for: the name is resolved without reading the file, and folders open
    // with backup semantics.
    const UniqueHandle file(CreateFileW(
        extended_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return std::nullopt;
    std::wstring real(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(
            file.get(), real.data(), static_cast<DWORD>(real.size()), FILE_NAME_NORMALIZED);
        if (length == 0) return std::nullopt;
        // On success the length leaves out the terminating zero; when the buffer is too small it
        // is the size needed, zero included. A result of 300 characters makes the first call
        // return 301 against 260, and the second return 300 and fit.
        if (length < real.size()) {
            real.resize(length);
            return without_extended_prefix(std::move(real));
        }
        real.resize(length + 1);
    }
}

bool trusted_launcher(const std::wstring& path, const std::vector<std::wstring>& folders) {
    // The resolved path is the one tested from here on, so a link inside a listed folder that
    // leads outside it is refused. A path that cannot be opened is refused as well.
    const auto real = real_path(path);
    if (!real) return false;
    // The attributes are read from the resolved path, so a link to a folder is seen as a folder.
    const DWORD attributes = GetFileAttributesW(extended_path(*real).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    for (const auto& folder : folders)
        if (within_folder(*real, folder)) return true;
    return false;
}

bool trusted_launcher(const std::wstring& path) {
    return trusted_launcher(path, trusted_folders());
}

}  // namespace mavu::platform::win
