// The drive walk on Windows through FindFirstFileExW: awkward names, paths beyond MAX_PATH,
// links that are not followed, the root's path form, and which files may be started.

#include "platform/win/files_win.h"

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/win/trusted_places_win.h"
#include "platform/win/utf16.h"
#include "platform/win/win_paths.h"
#include "win_test_support.h"

namespace mavu::platform::win {
namespace {

using test::make_file_link;
using test::make_folder_link;
using test::make_folders;
using test::ScratchFolder;
using test::write_file;

struct Visit {
    std::string folder;
    std::string folder_name;
    std::string name;
    bool is_file;
    bool operator==(const Visit&) const = default;
    bool operator<(const Visit& o) const {
        return std::tie(folder, name) < std::tie(o.folder, o.name);
    }
};

std::wstring known_folder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    SHGetKnownFolderPath(id, 0, nullptr, &path);
    std::wstring folder = path ? path : L"";
    CoTaskMemFree(path);
    return folder;
}

std::vector<Visit> walk_all(const std::string& root) {
    WinFileSystem files;
    std::vector<Visit> visits;
    files.walk(root, [&](const WalkEntry& e) {
        visits.push_back(
            {std::string(e.folder), std::string(e.folder_name), std::string(e.name), e.is_file()});
    });
    return visits;
}

// What a top-down walk must give, from the plain FindFirstFileW listing of each folder: a
// folder's files in listing order, then each plain subfolder's walk in listing order.
void expected_walk(const std::wstring& folder, const std::string& path, std::size_t name_start,
                   std::vector<Visit>& out) {
    std::vector<std::wstring> subfolders;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW((extended_path(folder) + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const DWORD a = data.dwFileAttributes;
        if ((a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT))
            subfolders.push_back(name);
        else if (!(a & FILE_ATTRIBUTE_DIRECTORY))
            out.push_back({path, path.substr(name_start), utf8_of(name), true});
    } while (FindNextFileW(find, &data));
    FindClose(find);
    for (const auto& sub : subfolders) {
        const std::string child = (path == "/" ? "/" : path + "\\") + utf8_of(sub);
        expected_walk(folder + L"\\" + sub, child, child.size() - utf8_of(sub).size(), out);
    }
}

// A tree of awkward names: blanks, accents, Cyrillic, an emoji (a surrogate pair in UTF-16), a
// chain of folders far beyond MAX_PATH, and links that lead back up and out of the tree.
class AwkwardTree : public ::testing::Test {
  protected:
    AwkwardTree() : m_outside(L"walk-outside"), m_tree(L"walk") {
        write_file(m_tree / L"a file.txt", "1");
        write_file(m_tree / L"é.mkv", "2");
        make_folders(m_tree / L"Папка с песнями");
        write_file(m_tree / L"Папка с песнями\\песня.mp3", "3");
        make_folders(m_tree / L"emoji \U0001F3B5 folder");
        write_file(m_tree / L"emoji \U0001F3B5 folder\\\U0001F600.mp3", "4");
        make_folders(m_tree / L"empty");
        std::wstring deep = m_tree.path();
        for (wchar_t c = L'a'; c <= L'l'; ++c) deep += L"\\" + std::wstring(40, c);
        make_folders(deep);
        write_file(deep + L"\\deep film.mkv", "5");
        m_deep = deep;
        write_file(m_outside / L"outside.txt", "6");
        m_linked = make_folder_link(m_tree / L"emoji \U0001F3B5 folder\\loop", m_tree.path()) &&
                   make_folder_link(m_tree / L"out", m_outside.path()) &&
                   make_file_link(m_tree / L"link to a file.txt", m_tree / L"a file.txt");
    }

    std::string root() const { return utf8_of(m_tree.path()); }

    // The tree goes first, with its link: wine does not list a link that leads nowhere.
    ScratchFolder m_outside;
    ScratchFolder m_tree;
    std::wstring m_deep;
    bool m_linked = false;
};

TEST_F(AwkwardTree, EveryFileIsVisitedOnceWithItsFolderAndName) {
    const std::string r = root();
    std::string deep = r;
    for (char c = 'a'; c <= 'l'; ++c) deep += "\\" + std::string(40, c);
    std::vector<Visit> want = {
        {r, r.substr(r.find_last_of('\\') + 1), "a file.txt", true},
        {r, r.substr(r.find_last_of('\\') + 1), "é.mkv", true},
        {r + "\\Папка с песнями", "Папка с песнями", "песня.mp3", true},
        {r + "\\emoji 🎵 folder", "emoji 🎵 folder", "😀.mp3", true},
        {deep, std::string(40, 'l'), "deep film.mkv", true},
    };
    // A link to a file is a file of its folder.
    if (m_linked)
        want.push_back({r, r.substr(r.find_last_of('\\') + 1), "link to a file.txt", true});
    ASSERT_GT(deep.size(), 500u);
    auto got = walk_all(r);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

TEST_F(AwkwardTree, FoldersComeTopDownFilesBeforeSubfoldersInListingOrder) {
    std::vector<Visit> want;
    expected_walk(m_tree.path(), root(), root().find_last_of('\\') + 1, want);
    ASSERT_EQ(want.size(), m_linked ? 6u : 5u);
    EXPECT_EQ(walk_all(root()), want);
}

TEST_F(AwkwardTree, LinksToFoldersAreNotFollowed) {
    if (!m_linked) GTEST_SKIP() << "this process cannot make symbolic links";
    // The links are there and are reparse points to the system.
    const DWORD loop = GetFileAttributesW((m_tree / L"emoji \U0001F3B5 folder\\loop").c_str());
    ASSERT_NE(loop, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(loop & FILE_ATTRIBUTE_REPARSE_POINT);
    const auto got = walk_all(root());
    EXPECT_EQ(got.size(), 6u);
    for (const auto& v : got) {
        EXPECT_EQ(v.folder.find("loop"), std::string::npos) << v.folder;
        EXPECT_NE(v.name, "outside.txt");
    }
}

TEST_F(AwkwardTree, ARootWrittenWithSlashesAndATrailingSeparatorKeepsItsForm) {
    std::string slashed = root();
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const auto got = walk_all(slashed + "/");
    ASSERT_EQ(got.size(), m_linked ? 6u : 5u);
    for (const auto& v : got) EXPECT_TRUE(v.folder.starts_with(slashed)) << v.folder;
    EXPECT_EQ(
        std::count_if(got.begin(), got.end(), [&](const Visit& v) { return v.folder == slashed; }),
        m_linked ? 3 : 2);
    EXPECT_TRUE(std::any_of(got.begin(), got.end(), [&](const Visit& v) {
        return v.folder == slashed + "\\Папка с песнями";
    }));
}

TEST(FilesWin, MissingFoldersAndFilesAsRootsGiveNothing) {
    ScratchFolder tree(L"walk-missing");
    write_file(tree / L"file.txt", "x");
    for (const std::wstring& root : {tree / L"absent", tree / L"file.txt", std::wstring()}) {
        SCOPED_TRACE(utf8_of(root));
        EXPECT_TRUE(walk_all(utf8_of(root)).empty());
    }
}

// "/" is the root of the current drive; its files are "/name" and everything below
// "/folder\name", the form the discovery scan records.
TEST(FilesWin, TheCurrentDrivesRootIsWrittenAsTheDiscoveryScanRecordsIt) {
    ScratchFolder tree(L"walk-drive");
    write_file(tree / L"top.mkv", "1");
    make_folders(tree / L"Users\\me\\Music");
    write_file(tree / L"Users\\me\\Music\\song.mp3", "2");
    // A drive of its own for the tree, so that "/" is small.
    std::vector<Visit> got;
    {
        test::ScopedDrive drive(tree.path());
        if (drive.letter().empty()) GTEST_SKIP() << "no drive letter can be given to a folder here";
        wchar_t before[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, before);
        ASSERT_TRUE(SetCurrentDirectoryW((drive.letter() + L"\\Users").c_str()));
        got = walk_all("/");
        SetCurrentDirectoryW(before);
    }
    const std::vector<Visit> want = {{"/", "", "top.mkv", true},
                                     {"/Users\\me\\Music", "Music", "song.mp3", true}};
    EXPECT_EQ(got, want);
}

TEST(FilesWin, OnlyPlainFoldersAndCloudPlaceholdersAreEntered) {
    constexpr DWORD dir = FILE_ATTRIBUTE_DIRECTORY;
    constexpr DWORD link = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    struct Case {
        DWORD attributes;
        DWORD tag;
        bool enters;
    };
    const Case cases[] = {
        {dir, 0, true},
        {dir | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, 0, true},
        {link, IO_REPARSE_TAG_MOUNT_POINT, false},  // junction or volume mount point
        {link, IO_REPARSE_TAG_SYMLINK, false},
        {link, 0, false},  // wine's Unix link
        {link, IO_REPARSE_TAG_APPEXECLINK, false},
        {link, 0x9000001A, true},  // cloud files
        {link, 0x9000301A, true},
        {link, 0x9000F01A, true},
        {link, 0x9000001B, false},
        {FILE_ATTRIBUTE_NORMAL, 0, false},
        {FILE_ATTRIBUTE_REPARSE_POINT, 0x9000001A, false},  // a placeholder file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.attributes << " " << c.tag);
        EXPECT_EQ(enters_folder(c.attributes, c.tag), c.enters);
    }
}

TEST(FilesWin, EnvironmentAndWorkingFolderComeInUtf8) {
    test::ScopedVariable set(L"MAVU_TEST_ВАР", L"C:\\Users\\Zoë\\Рабочий стол \U0001F3B5");
    test::ScopedVariable unset(L"MAVU_TEST_UNSET", L"");
    SetEnvironmentVariableW(L"MAVU_TEST_UNSET", nullptr);
    WinFileSystem files;
    EXPECT_EQ(files.environment("MAVU_TEST_ВАР"), "C:\\Users\\Zoë\\Рабочий стол 🎵");
    EXPECT_EQ(files.environment("MAVU_TEST_UNSET"), std::nullopt);
    EXPECT_TRUE(files.environment("USERPROFILE").has_value());

    ScratchFolder folder(L"cwd-é-Папка");
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.path().c_str()));
    const std::string got = files.working_directory();
    SetCurrentDirectoryW(before);
    EXPECT_EQ(got, utf8_of(folder.path()));
}

TEST(FilesWin, TheDiscoveryProfileIsTheWindowsOne) {
    WinFileSystem files;
    EXPECT_EQ(&files.discovery_profile(), &windows_discovery_profile());
}

// A program is trusted below Program Files, the all-users Start menu and the user's own
// profile; not in a folder at the drive's root that anyone may make, nor in one whose name
// only begins like a trusted one.
TEST(TrustedPlacesWin, ProgramsAreTrustedOnlyInsideTheTrustedFolders) {
    const auto folders = trusted_folders();
    ASSERT_FALSE(folders.empty());
    const auto known = known_folder;
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    const std::wstring program_files = known(FOLDERID_ProgramFiles);
    const std::wstring profile = known(FOLDERID_Profile);
    const std::wstring drive = program_files.substr(0, 3);
    struct Case {
        std::wstring folder;
        bool trusted;
    };
    const Case cases[] = {
        {program_files + L"\\Mavu test " + pid, true},
        {profile + L"\\AppData\\Roaming\\Mavu test " + pid, true},
        {known(FOLDERID_CommonStartMenu) + L"\\Mavu test " + pid, true},
        {drive + L"Mavu test " + pid, false},
        {program_files + L" Mavu test " + pid, false},
        {known(FOLDERID_Public) + L"\\Mavu test " + pid, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8_of(c.folder));
        make_folders(c.folder);
        write_file(c.folder + L"\\chrome.exe", "MZ");
        EXPECT_EQ(trusted_launcher(c.folder + L"\\chrome.exe", folders), c.trusted);
        // The walk asks the same question of the entry it meets.
        bool asked = false;
        WinFileSystem().walk(utf8_of(c.folder), [&](const WalkEntry& e) {
            asked = true;
            EXPECT_EQ(e.may_launch(), c.trusted);
        });
        EXPECT_TRUE(asked);
        // A folder is never a program, and a file that is not there is not one either.
        EXPECT_FALSE(trusted_launcher(c.folder, folders));
        EXPECT_FALSE(trusted_launcher(c.folder + L"\\absent.exe", folders));
        test::remove_tree(c.folder);
    }
}

TEST(TrustedPlacesWin, ALinkIsJudgedByWhereItLeads) {
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    const std::wstring profile = known_folder(FOLDERID_Profile);
    const std::wstring outside = profile.substr(0, 3) + L"Mavu outside " + pid;
    make_folders(outside);
    write_file(outside + L"\\chrome.exe", "MZ");
    const std::wstring link = profile + L"\\Mavu link " + pid;
    const bool linked = make_folder_link(link, outside);
    const bool trusted = linked && trusted_launcher(link + L"\\chrome.exe");
    test::remove_tree(link);
    test::remove_tree(outside);
    if (!linked) GTEST_SKIP() << "this process cannot make symbolic links";
    EXPECT_FALSE(trusted);
}

}  // namespace
}  // namespace mavu::platform::win
