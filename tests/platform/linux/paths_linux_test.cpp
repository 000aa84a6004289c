// The Linux folders and paths: the XDG base-directory rules for the settings and cache folders
// (an absolute XDG_* wins, a relative or empty one is ignored, then $HOME), the executable's
// folder, and absolute paths.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/paths.h"

namespace mavu::platform {
namespace {

// Tests the folder and path functions against a made-up environment: a case's variables go into a
// map, env_of turns the map into a lookup, and the folder functions ask that lookup instead of the
// process. The results are compared as whole strings, where an empty string means that no folder
// could be worked out. The last two tests use the real surroundings instead, namely the running
// executable's folder and a variable changed with setenv.
EnvLookup env_of(const std::map<std::string, std::string>& vars) {
    // The map is captured by copy, so the lookup outlives a temporary map, and the pointers it
    // returns point into that copy. A missing name gives null (unset) while a name mapped to ""
    // gives an empty string, so the cases can test the two separately.
    return [vars](const char* name) -> const char* {
        const auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

TEST(PathsLinux, SettingsAndCacheFoldersFollowTheXdgRules) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        const char* config;
        const char* cache;
    };
    const Case cases[] = {
        {"HOME alone", {{"HOME", "/home/u"}}, "/home/u/.config/mavu", "/home/u/.cache/mavu"},
        {"absolute XDG folders",
         {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_CACHE_HOME", "/var/c"}},
         "/cfg/mavu",
         "/var/c/mavu"},
        {"relative XDG folders are ignored",
         {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_CACHE_HOME", "./c"}},
         "/home/u/.config/mavu",
         "/home/u/.cache/mavu"},
        {"empty XDG folders are ignored",
         {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", ""}, {"XDG_CACHE_HOME", ""}},
         "/home/u/.config/mavu",
         "/home/u/.cache/mavu"},
        {"XDG folders without HOME",
         {{"XDG_CONFIG_HOME", "/cfg"}, {"XDG_CACHE_HOME", "/c"}},
         "/cfg/mavu",
         "/c/mavu"},
        {"no HOME", {}, "", ""},
        {"an empty HOME", {{"HOME", ""}}, "", ""},
        {"Windows variables mean nothing here",
         {{"APPDATA", "/appdata"}, {"LOCALAPPDATA", "/local"}},
         "",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(config_folder(env_of(c.env)), c.config);
        EXPECT_EQ(cache_folder(env_of(c.env)), c.cache);
    }
}

TEST(PathsLinux, TheDataFolderFollowsXdgDataHome) {
    EXPECT_EQ(data_folder(env_of({{"HOME", "/home/u"}})), "/home/u/.local/share/mavu");
    EXPECT_EQ(data_folder(env_of({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/d"}})), "/d/mavu");
    EXPECT_EQ(data_folder(env_of({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "d"}})),
              "/home/u/.local/share/mavu");
    EXPECT_EQ(data_folder(env_of({})), "");
}

TEST(PathsLinux, AbsoluteMeansStartingAtTheRoot) {
    for (const char* path : {"/", "/home/u", "//x"}) EXPECT_TRUE(is_absolute_path(path)) << path;
    // A tilde is expanded by the shell and not by the file system, so "~/x" counts as relative, as
    // do the Windows forms.
    for (const char* path : {"", "home", "./x", "~/x", "C:\\Users", "\\\\server\\share"})
        EXPECT_FALSE(is_absolute_path(path)) << path;
    EXPECT_EQ(join_path("/a", "b"), "/a/b");
}

TEST(PathsLinux, TheExecutableFolderHoldsThisTestAndTheDataIsBesideIt) {
    const std::filesystem::path folder = executable_folder();
    EXPECT_TRUE(std::filesystem::equivalent(folder, MAVU_TEST_BINARY_DIR)) << folder;
    // The data folder is found from the program's own place: a program in /usr/bin would give
    // /usr/share/mavu.
    EXPECT_EQ(installed_data_folder(), (folder.parent_path() / "share" / "mavu").string());
}

TEST(PathsLinux, TheProcessEnvironmentIsTheOneSetenvChanges) {
    ::setenv("MAVU_PATHS_TEST", "K\xc3\xb6ln", 1);
    // An assertion rather than an expectation, because the next line builds a std::string, which
    // must not be given null.
    ASSERT_NE(process_environment("MAVU_PATHS_TEST"), nullptr);
    EXPECT_EQ(std::string(process_environment("MAVU_PATHS_TEST")), "K\xc3\xb6ln");
    ::unsetenv("MAVU_PATHS_TEST");
    // An unset variable has to read as null, not as an empty string.
    EXPECT_EQ(process_environment("MAVU_PATHS_TEST"), nullptr);
}

}  // namespace
}  // namespace mavu::platform
