// Shell links written through IShellLinkW and read back the same way: target, working folder,
// window, nothing else; the assistant's own program name mapped to the running program.

#include "platform/win/shortcuts_lnk.h"

#include <windows.h>
// After windows.h, which they need.
#include <objidl.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/errors.h"
#include "platform/win/com_scope.h"
#include "platform/win/utf16.h"
#include "win_test_support.h"

namespace mavu::platform::win {
namespace {

using Microsoft::WRL::ComPtr;
using test::ScratchFolder;

// Each test writes a link with LnkShortcutWriter into a fresh scratch folder, then hands the file
// to read_link, which loads it through COM objects of its own. The checks therefore rest on what
// reached the disk, not on anything the writer reports. ReadLink carries the fields back; its show
// starts at -1, so a link that could not be loaded cannot pass for one with a real window state.
struct ReadLink {
    std::wstring path;
    std::wstring folder;
    std::wstring arguments;
    int show = -1;
};

ReadLink read_link(const std::wstring& file) {
    // Declared before the COM pointers, so it is destroyed after them and their releases still
    // happen inside the scope.
    const ComScope com;
    ComPtr<IShellLinkW> link;
    EXPECT_HRESULT_SUCCEEDED(
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link)));
    ComPtr<IPersistFile> persist;
    EXPECT_HRESULT_SUCCEEDED(link.As(&persist));
    ReadLink out;
    if (FAILED(persist->Load(file.c_str(), STGM_READ))) return out;
    wchar_t text[MAX_PATH * 2] = {};
    // GetPath answers S_FALSE when the link holds no path, so only S_OK counts and the path
    // otherwise stays empty.
    if (link->GetPath(text, MAX_PATH * 2, nullptr, 0) == S_OK) out.path = text;
    // The buffer is shared by the three reads; clearing it keeps a failed call from returning the
    // previous field's text.
    text[0] = 0;
    link->GetWorkingDirectory(text, MAX_PATH * 2);
    out.folder = text;
    text[0] = 0;
    link->GetArguments(text, MAX_PATH * 2);
    out.arguments = text;
    link->GetShowCmd(&out.show);
    return out;
}

TEST(ShortcutsLnk, ALinkStartsItsTargetInTheTargetsFolder) {
    ScratchFolder folder(L"lnk");
    test::make_folders(folder / L"Programs é");
    test::make_folders(folder / L"Start Menu\\Programs\\Startup");
    const std::wstring program = folder / L"Programs é\\Chat program.exe";
    test::write_file(program, "MZ");
    struct Case {
        std::wstring link;  // written with "/" as the discovery task writes it
        std::wstring target;
    };
    // The last case has its "/" in the target instead of the link. The path read back must still
    // equal program, which has backslashes only.
    const Case cases[] = {
        {folder / L"Start Menu/Programs/Chat.lnk", program},
        {folder / L"Start Menu/Programs/Startup/Chat.lnk", program},
        {folder / L"Desktop link.lnk", folder / L"Programs é/Chat program.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8_of(c.link));
        LnkShortcutWriter().write(utf8_of(c.link), utf8_of(c.target));
        std::wstring file = c.link;
        for (auto& ch : file)
            if (ch == L'/') ch = L'\\';
        const auto got = read_link(file);
        EXPECT_EQ(got.path, program);
        // The working folder comes from the target, not from where the link lies: the three links
        // are in three different folders, yet one folder is expected.
        EXPECT_EQ(got.folder, folder / L"Programs é");
        EXPECT_EQ(got.arguments, L"");
        EXPECT_EQ(got.show, SW_SHOWNORMAL);
    }
}

// wine's shell links keep the target's path in the ANSI code page ("???.exe" for Cyrillic);
// Windows keeps the Unicode names.
TEST(ShortcutsLnk, ATargetNamedOutsideTheAnsiCodePageKeepsItsName) {
    if (test::under_wine()) GTEST_SKIP() << "wine's shell links store ANSI names";
    ScratchFolder folder(L"lnk-unicode");
    // The last character before the extension lies outside the basic plane, so it is a surrogate
    // pair in UTF-16 and four bytes in UTF-8. The name must survive the conversion both ways.
    const std::wstring program = folder / L"Чат программа \U0001F3B5.exe";
    test::write_file(program, "MZ");
    LnkShortcutWriter().write(utf8_of(folder / L"chat.lnk"), utf8_of(program));
    EXPECT_EQ(read_link(folder / L"chat.lnk").path, program);
}

TEST(ShortcutsLnk, TheAssistantsOwnProgramNameIsTheRunningProgramAndALinkIsReplaced) {
    ScratchFolder folder(L"lnk-own");
    const std::wstring link = folder / L"Mavu - Dozev Zavar Zavodedir.lnk";
    const std::wstring other = folder / L"other.exe";
    test::write_file(other, "MZ");
    const std::wstring users = folder / L"user's own\\Mavu";
    LnkShortcutWriter(utf8_of(other), utf8_of(users)).write(utf8_of(link), "C:\\somewhere\\x.exe");
    EXPECT_EQ(read_link(link).path, L"C:\\somewhere\\x.exe");
    EXPECT_EQ(read_link(link).folder, L"C:\\somewhere");
    // Written again at the next start: the new target wins, started in the user's own folder,
    // which is made for it.
    const std::wstring own = folder / L"Mavu - Dozev Zavar Zavodedir.exe";
    LnkShortcutWriter(utf8_of(other), utf8_of(users)).write(utf8_of(link), utf8_of(own));
    const auto got = read_link(link);
    EXPECT_EQ(got.path, other);
    EXPECT_EQ(got.folder, users);
    EXPECT_NE(GetFileAttributesW(users.c_str()), INVALID_FILE_ATTRIBUTES);
    // With no folder of the user's, the program's own.
    LnkShortcutWriter(utf8_of(other), "").write(utf8_of(link), utf8_of(own));
    EXPECT_EQ(read_link(link).folder, folder.path());
    // Without a name given, the running program.
    LnkShortcutWriter().write(utf8_of(link), utf8_of(own));
    EXPECT_EQ(read_link(link).path, test::own_program());
}

TEST(ShortcutsLnk, ALinkInAFolderThatIsNotThereThrowsNamingIt) {
    ScratchFolder folder(L"lnk-missing");
    const std::string link = utf8_of(folder / L"absent\\x.lnk");
    try {
        LnkShortcutWriter().write(link, utf8_of(test::own_program()));
        FAIL() << "no error";
    } catch (const OsError& e) {
        EXPECT_NE(std::string(e.what()).find("IPersistFile::Save(" + link + ")"), std::string::npos)
            << e.what();
    }
    // A failed write must not create the folder it lacked.
    EXPECT_EQ(GetFileAttributesW((folder / L"absent").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace mavu::platform::win
