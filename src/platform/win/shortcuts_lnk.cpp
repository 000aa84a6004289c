/*
 * Saves a .lnk file through the shell's COM objects. Both paths are made absolute first; the
 * working folder is the target's own unless the target's file name is k_own_program, when the
 * writer's members take over. Each failing step throws, and the link file itself is touched only
 * by the last call, Save, so an earlier failure leaves an existing link as it was.
 */
#include "platform/win/shortcuts_lnk.h"

#include <windows.h>
// After windows.h, which they need.
#include <objidl.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/win/com_scope.h"
#include "platform/win/utf16.h"
#include "platform/win/win_error.h"
#include "platform/win/win_paths.h"

namespace mavu::platform::win {
namespace {

using Microsoft::WRL::ComPtr;

constexpr std::wstring_view k_own_program = L"Mavu - Dozev Zavar Zavodedir.exe";

// Expects backslashes, as full_path writes them. "C:\Apps\a.exe" has its last one at 7 and gives
// "C:\Apps"; "C:\a.exe" has it at 2 and gives "C:\", since a bare "C:" means the drive's current
// folder.
std::wstring folder_of(const std::wstring& path) {
    const auto slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) return {};
    return path.substr(0, slash == 2 ? 3 : slash);  // "C:\" keeps its separator
}

bool has_file_name(const std::wstring& path, std::wstring_view name) {
    const auto slash = path.find_last_of(L'\\');
    const std::wstring_view file =
        std::wstring_view(path).substr(slash == std::wstring::npos ? 0 : slash + 1);
    // TRUE ignores case, by ordinal rules that do not vary with the user's locale.
    return file.size() == name.size() &&
           CompareStringOrdinal(file.data(), static_cast<int>(file.size()), name.data(),
                                static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

std::string running_executable() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) throw_last_error("GetModuleFileNameW");
        // A path that filled the buffer may have been cut: ask again with a larger one.
        if (length < path.size()) {
            // On success the length leaves out the terminating null, so the string ends with the
            // path's last character.
            path.resize(length);
            return utf8_of(path);
        }
        path.resize(path.size() * 2);
    }
}

void LnkShortcutWriter::write(const std::string& link, const std::string& target) {
    // Declared first so that it is destroyed last: the ComPtrs below release their objects while
    // COM is still set up.
    const ComScope com(Apartment::Single);
    std::wstring program = full_path(target);
    std::wstring working_folder = folder_of(program);
    if (has_file_name(program, k_own_program)) {
        program = full_path(m_executable);
        if (!m_working_folder.empty()) {
            working_folder = full_path(m_working_folder);
            std::error_code ec;
            // A folder that already exists sets no error.
            std::filesystem::create_directories(working_folder, ec);
            if (ec) throw OsError("CreateDirectoryW(" + m_working_folder + "): " + ec.message());
        }
    }
    const std::wstring link_path = full_path(link);

    ComPtr<IShellLinkW> shell_link;
    check(
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&shell_link)),
        "CoCreateInstance(ShellLink)");
    check(shell_link->SetPath(program.c_str()), "IShellLinkW::SetPath(" + utf8_of(program) + ")");
    check(shell_link->SetWorkingDirectory(working_folder.c_str()),
          "IShellLinkW::SetWorkingDirectory");
    check(shell_link->SetShowCmd(SW_SHOWNORMAL), "IShellLinkW::SetShowCmd");
    // Saving belongs to another interface of the same object, so Save writes the settings made
    // above.
    ComPtr<IPersistFile> file;
    check(shell_link.As(&file), "IShellLinkW::QueryInterface(IPersistFile)");
    check(file->Save(link_path.c_str(), TRUE), "IPersistFile::Save(" + link + ")");
}

}  // namespace mavu::platform::win
