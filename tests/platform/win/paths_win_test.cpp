// The Windows folders and paths: %APPDATA%\Mavu and %LOCALAPPDATA%\Mavu (or the folders the
// system names when the variables are unusable), the executable's folder, UTF-8 from the wide
// environment, and which paths are absolute.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/paths.h"
#include "platform/win/utf16.h"

namespace mavu::platform {
namespace {

// The lookup captures its own copy of the map, so the pointers it returns stay valid as long as
// the lookup itself, not just while the caller's map lives. A name that is absent gives nullptr,
// while one set to "" gives an empty string, so tests can tell unset from empty.
EnvLookup env_of(const std::map<std::string, std::string>& vars) {
    return [vars](const char* name) -> const char* {
        const auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

// HOME and XDG_CONFIG_HOME are set as well, to other folders, so a result taken from either of
// them would fail here.
TEST(PathsWin, SettingsAndCacheFoldersComeFromAppDataAndLocalAppData) {
    const auto env = env_of({{"APPDATA", "C:\\Users\\u\\AppData\\Roaming"},
                             {"LOCALAPPDATA", "D:/local"},
                             {"HOME", "C:\\home"},
                             {"XDG_CONFIG_HOME", "C:\\xdg"}});
    EXPECT_EQ(config_folder(env), "C:\\Users\\u\\AppData\\Roaming\\Mavu");
    // The slash inside the value is kept as given and only the added separator is a backslash.
    EXPECT_EQ(cache_folder(env), "D:/local\\Mavu");
    // A drive root already ends in a separator, so no second one is put in.
    EXPECT_EQ(config_folder(env_of({{"APPDATA", "E:\\"}})), "E:\\Mavu");
    // The voice profile roams with the settings; the cache stays on the machine.
    EXPECT_EQ(data_folder(env), config_folder(env));
}

TEST(PathsWin, AnUnusableVariableFallsBackToTheFolderTheSystemNames) {
    // In turn: set but empty, a bare relative name, a path from the root without a drive, and a
    // drive without a separator after it.
    for (const char* value : {"", "AppData", "\\Users\\u", "C:relative"}) {
        SCOPED_TRACE(value);
        const auto env = env_of({{"APPDATA", value}, {"LOCALAPPDATA", value}});
        for (const std::string& folder : {config_folder(env), cache_folder(env)}) {
            EXPECT_TRUE(is_absolute_path(folder)) << folder;
            // "\Mavu" is five characters. A folder shorter than that would make the subtraction
            // wrap round and substr throw, which also fails the test.
            EXPECT_EQ(folder.substr(folder.size() - 5), "\\Mavu") << folder;
        }
        // Both variables hold the same bad value, so equal folders would mean that the fallback
        // mixes settings and cache.
        EXPECT_NE(config_folder(env), cache_folder(env));
    }
}

TEST(PathsWin, AbsoluteMeansADriveAndASeparatorOrAUncPath) {
    struct Case {
        const char* path;
        bool absolute;
    };
    const Case cases[] = {
        {"C:\\Users", true},      {"c:/Users", true},
        {"Z:\\", true},           {"\\\\server\\share", true},
        {"//server/share", true}, {"\\\\?\\C:\\long", true},
        {"C:Users", false},       {"C:", false},
        {"\\Users", false},       {"/Users", false},
        {"Users\\u", false},      {"", false},
        {"1:\\x", false},         {"CC:\\x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_absolute_path(c.path), c.absolute) << c.path;
    // A separator is added only when the folder does not already end in one, so both calls give
    // the same path.
    EXPECT_EQ(join_path("C:\\a", "b"), "C:\\a\\b");
    EXPECT_EQ(join_path("C:\\a\\", "b"), "C:\\a\\b");
}

TEST(PathsWin, TheEnvironmentIsReadAsUtf8) {
    // "Köln 日本", which the ANSI code page cannot hold whole.
    ASSERT_TRUE(SetEnvironmentVariableW(L"MAVU_PATHS_TEST", L"K\u00f6ln \u65e5\u672c"));
    const char* value = process_environment("MAVU_PATHS_TEST");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::string(value), "K\xc3\xb6ln \xe6\x97\xa5\xe6\x9c\xac");
    // An empty string keeps the variable set with an empty value; a null pointer, as further down,
    // deletes it. The reader has to keep these two apart.
    ASSERT_TRUE(SetEnvironmentVariableW(L"MAVU_PATHS_TEST", L""));
    ASSERT_NE(process_environment("MAVU_PATHS_TEST"), nullptr);
    EXPECT_EQ(std::string(process_environment("MAVU_PATHS_TEST")), "");
    ASSERT_TRUE(SetEnvironmentVariableW(L"MAVU_PATHS_TEST", nullptr));
    EXPECT_EQ(process_environment("MAVU_PATHS_TEST"), nullptr);
    // A value longer than the first buffer.
    const std::wstring long_value(1000, L'\u00e9');
    ASSERT_TRUE(SetEnvironmentVariableW(L"MAVU_PATHS_TEST", long_value.c_str()));
    EXPECT_EQ(win::utf16_of(process_environment("MAVU_PATHS_TEST")), long_value);
    SetEnvironmentVariableW(L"MAVU_PATHS_TEST", nullptr);
}

TEST(PathsWin, TheExecutableFolderHoldsThisTestAndTheDataIsBesideIt) {
    const std::string folder = executable_folder();
    ASSERT_TRUE(is_absolute_path(folder)) << folder;
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    const std::filesystem::path module(self);
    // equivalent compares the folders on disk, so differences in letter case or separators do not
    // matter, but both must exist.
    EXPECT_TRUE(std::filesystem::equivalent(win::utf16_of(folder), module.parent_path()));
    const std::filesystem::path data(win::utf16_of(installed_data_folder()));
    // This compares spelled paths, so the data folder need not exist. A test in D:\m\bin expects
    // D:\m\share\mavu.
    EXPECT_EQ(data, module.parent_path().parent_path() / L"share" / L"mavu");
}

}  // namespace
}  // namespace mavu::platform
