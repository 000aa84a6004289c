// The settings file: its lines read through the table, its errors, where it is looked for,
// secrets from the environment and masked when printed.

#include "core/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

#include "base/secrets.h"

namespace mavu {
namespace {

// The name "settings" stands in for a path and begins every error message, as in "settings:2:
// ...". Keys that the text leaves out keep their defaults.
Settings read(const std::string& text, std::span<const SettingRow> rows = setting_rows()) {
    std::istringstream in(text);
    return read_settings(in, "settings", {}, rows);
}

// Returns a marker when nothing is thrown, so a value accepted by mistake shows up as a mismatch
// in the comparison. Exceptions of other types pass through and fail the test.
std::string error_of(const std::string& text, std::span<const SettingRow> rows = setting_rows()) {
    try {
        read(text, rows);
    } catch (const SettingsError& e) {
        return e.what();
    }
    return "(no error)";
}

EnvLookup env_of(const std::map<std::string, std::string>& vars) {
    // The map is captured by copy, so callers may pass a temporary. The returned pointer leads
    // into that copy and is valid only as long as the lookup object lives; a null pointer means
    // the variable is not set.
    return [vars](const char* name) -> const char* {
        const auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

// A table with a secret, as a service with a key would add one.
struct Extra {
    // Static, because the tests pass the table as a span, which does not own its rows. The fourth
    // value marks support_site as secret, which it is not in the built-in table, so masking can be
    // tested on a field with a known default.
    static inline const SettingRow rows[] = {
        {"support_site", &Settings::support_site, SettingKind::Text, true},
        {"google_search", &Settings::google_search, SettingKind::Address},
    };
};

TEST(SettingsFile, EveryFieldHasARowAndTheDefaultsPrint) {
    // Compares the whole text, so adding a row, moving one or changing a default must be repeated
    // here. The unset keys print as nothing after the equals sign, not as a mask.
    EXPECT_EQ(settings_text(Settings{}),
              "support_site = https://mavu.app\n"
              "google_search = https://www.google.com\n"
              "geolocation_host = https://ipinfo.io\n"
              "youtube = https://www.youtube.com\n"
              "youtube_kids = https://www.youtubekids.com\n"
              "google_classroom = https://classroom.google.com\n"
              "story_site = https://www.storynory.com\n"
              "maker_site = https://mavu.app\n"
              "translator_site = https://www.deepl.com/translator\n"
              "google_translate = https://translate.google.com\n"
              "bing_translator = https://www.bing.com\n"
              "translation_host = https://libretranslate.com\n"
              "translation_api_key = \n"
              "wikipedia_host = https://en.wikipedia.org\n"
              "russian_voice = " +
                  std::string(k_russian_voice) +
                  "\n"
                  "connection_url = http://example.com\n"
                  "speed_test_server = https://librespeed.org/backend\n"
                  "google_news = https://news.google.com\n"
                  "google_maps = https://www.google.com\n"
                  "youtube_music = https://music.youtube.com\n"
                  "top_songs_video_id = kJQP7kiw5Fk\n"
                  "music_playlist_id = PLFgquLnL59alCl_2TQvOiD5Vgm1hCaGSI\n"
                  "discord = https://discord.com\n"
                  "pinterest = https://www.pinterest.com\n"
                  "reddit = https://www.reddit.com\n"
                  "tiktok = https://www.tiktok.com\n"
                  "twitter = https://twitter.com\n"
                  "facebook = https://www.facebook.com\n"
                  "instagram = https://www.instagram.com\n"
                  "freelancehunt = https://freelancehunt.com\n"
                  "stack_overflow = https://stackoverflow.com\n"
                  "recogniser = offline\n"
                  "voice_profile = default\n"
                  "transcription_host = https://api.openai.com\n"
                  "transcription_model = whisper-1\n"
                  "transcription_key = \n");
}

// What --print-settings shows, put in the file, changes nothing: every default is written as the
// file would store it (the fuzzer found the probe's address with a "/" the file drops).
TEST(SettingsFile, ThePrintedDefaultsReadBackTheSame) {
    // Compares printed texts, which covers each row of the table. Both keys are unset by default,
    // so their lines have an empty value, and reading must accept that.
    const std::string printed = settings_text(Settings{});
    EXPECT_EQ(settings_text(read(printed)), printed);
}

TEST(SettingsFile, ReadsKeyValueLinesWithCommentsAndBlanks) {
    // The geolocation line tests several rules at once: blanks around key and value, the carriage
    // return of a Windows line end and the final "/" are all dropped. The last line shows that the
    // blanks around "=" are optional.
    const Settings s = read(
        "# my settings\n"
        "\n"
        "  geolocation_host   =  http://127.0.0.1:8080/  \r\n"
        "\t# another comment\n"
        "google_search=https://search.example.org/base\n");
    EXPECT_EQ(s.geolocation_host, "http://127.0.0.1:8080");
    EXPECT_EQ(s.google_search, "https://search.example.org/base");
    EXPECT_EQ(s.support_site, Settings{}.support_site);
}

TEST(SettingsFile, NamesTheLineAndKeyOfABadValue) {
    const std::pair<const char*, const char*> cases[] = {
        {"support_site = https://a.example\njust words\n",
         "settings:2: expected \"key = value\", but the line has no \"=\""},
        {"# x\nno_such_key = 1\n", "settings:2: no_such_key: no such setting"},
        {"support_site = https://a\nsupport_site = https://b\n",
         "settings:2: support_site: set twice"},
        {"geolocation_host = ftp://x\n",
         "settings:1: geolocation_host: expected an address starting with https:// or http://, "
         "got \"ftp://x\""},
        {"geolocation_host =\n",
         "settings:1: geolocation_host: expected an address starting with https:// or http://, "
         "got \"\""},
        {"\n\n\ngoogle_search = https://\n", "settings:4: google_search: the address has no host"},
        {"google_search = https://a b\n",
         "settings:1: google_search: the address holds a blank or a control character"},
        {"google_search = https://a/?q=x\n",
         "settings:1: google_search: the address may not hold a query or fragment (\"?\" or "
         "\"#\")"},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(error_of(text), message) << text;
}

TEST(SettingsFile, NeverEchoesASecret) {
    // The hex escape ends before the "s", which is not a hex digit, so the value is "abc", one
    // control character and "secret-key". The control character is what gets it refused.
    const std::string key = "abc\x01secret-key";
    const std::string message = error_of("support_site = " + key + "\n", Extra::rows);
    EXPECT_EQ(message, "settings:1: support_site: the value is not accepted");
    // A blank inside a Text value is accepted, unlike in an address. The value is stored unchanged
    // and masked only when printed.
    const Settings s = read("support_site = k-123 456\n", Extra::rows);
    EXPECT_EQ(s.support_site, "k-123 456");
    const std::string printed = settings_text(s, Extra::rows);
    EXPECT_EQ(printed.find("k-123"), std::string::npos) << printed;
    EXPECT_EQ(printed, "support_site = ******** (set)\ngoogle_search = https://www.google.com\n");
    // An empty secret must print as empty, so that a user can tell unset from set. The 16
    // characters compared are 12 for the key, 3 for " = " and 1 for the line end.
    Settings unset;
    unset.support_site.clear();
    EXPECT_EQ(settings_text(unset, Extra::rows).substr(0, 16), "support_site = \n");
}

// A key written the wrong way ("key: value", pasted on a line of its own) is not repeated by the
// error; the error still names the file and the line.
TEST(SettingsFile, ALineWithoutEqualsIsNotRepeated) {
    const char* lines[] = {
        "translation_api_key: sk-live-1234",
        "sk-live-1234",
        "transcription_key sk-live-1234",
        "  \tsk-live-1234\t",
    };
    for (const char* line : lines) {
        // The comment line in front makes the bad line number 2, so the count is tested along with
        // the wording.
        const std::string message = error_of(std::string("# keys\n") + line + "\n");
        EXPECT_EQ(message, "settings:2: expected \"key = value\", but the line has no \"=\"")
            << line;
        EXPECT_EQ(message.find("sk-live"), std::string::npos) << message;
    }
}

// Start-up keeps the secrets in force, and only those: from then on every text that leaves the
// program hides them.
TEST(SettingsFile, TheSecretsInForceAreKept) {
    Settings s;
    s.translation_api_key = "sk-live-1234";
    // An empty secret has to be left out: every text contains the empty string, so masking it
    // could touch anything. The check on "nothing" below shows that ordinary text passes
    // unchanged.
    s.transcription_key = "";  // unset: nothing to hide
    // Not marked secret in the built-in table, so this address must stay readable next to the
    // masked key.
    s.support_site = "https://support.example";
    keep_secrets(s);
    EXPECT_EQ(secrets::masked("key sk-live-1234 at https://support.example"),
              "key ******** at https://support.example");
    EXPECT_EQ(secrets::masked("nothing"), "nothing");
    // Kept secrets are shared by the whole process. They are dropped here so that the second half
    // depends only on its own table, and again at the end so that later tests are not affected.
    secrets::forget_all();
    // Every row of the table marked secret is kept, whichever field it fills.
    Settings extra;
    extra.support_site = "site-as-a-secret";
    keep_secrets(extra, Extra::rows);
    EXPECT_EQ(secrets::masked("site-as-a-secret https://www.google.com"),
              "******** https://www.google.com");
    secrets::forget_all();
}

TEST(SettingsFile, SecretsComeFromTheEnvironmentToo) {
    EXPECT_EQ(environment_name("translation_key"), "MAVU_TRANSLATION_KEY");
    Settings s = read("support_site = from-file\n", Extra::rows);
    // The variable for google_search is set but ignored, because that row is not secret. The
    // secret's own variable is missing, and this must leave the value from the file in place.
    apply_environment(s, env_of({{"MAVU_GOOGLE_SEARCH", "https://not.a.secret"}}), Extra::rows);
    EXPECT_EQ(s.support_site, "from-file");
    EXPECT_EQ(s.google_search, Settings{}.google_search);  // only secrets come from there
    // When the variable is present it replaces the file's value, with the blanks around it trimmed
    // as for a value in the file.
    apply_environment(s, env_of({{"MAVU_SUPPORT_SITE", " from-env "}}), Extra::rows);
    EXPECT_EQ(s.support_site, "from-env");
}

TEST(SettingsFile, IsLookedForInTheXdgConfigFolder) {
    // An absolute XDG_CONFIG_HOME wins over HOME, and HOME gets "/.config" added. With neither
    // there is no place to look, and the path is empty.
    EXPECT_EQ(settings_file_path(env_of({{"HOME", "/home/u"}})), "/home/u/.config/mavu/settings");
    EXPECT_EQ(settings_file_path(env_of({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}})),
              "/cfg/mavu/settings");
    // A relative XDG_CONFIG_HOME is ignored, as the base-directory rules say.
    EXPECT_EQ(settings_file_path(env_of({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "cfg"}})),
              "/home/u/.config/mavu/settings");
    EXPECT_EQ(settings_file_path(env_of({})), "");
}

TEST(SettingsFile, LoadsTheFileWhenThereAndDefaultsWhenNot) {
    // The process number in the name keeps test programs running at the same time out of each
    // other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("mavu-settings-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const auto env = env_of({{"XDG_CONFIG_HOME", dir.string()}});
    // Neither the folder nor the file exists yet, which must give the defaults and not an error.
    EXPECT_EQ(settings_text(load_settings(env)), settings_text(Settings{}));

    std::filesystem::create_directories(dir / "mavu");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // load_settings() opens the file.
    std::ofstream(dir / "mavu" / "settings") << "geolocation_host = http://localhost:9\n";
    EXPECT_EQ(load_settings(env).geolocation_host, "http://localhost:9");

    std::ofstream(dir / "mavu" / "settings") << "geolocation_host = localhost\n";
    try {
        load_settings(env);
        ADD_FAILURE() << "a bad value was taken";
    } catch (const SettingsError& e) {
        // rfind() with position 0 can only match at the start, so this tests the prefix: full
        // path, line and key. The rest of the wording is checked in the tests on read().
        EXPECT_EQ(std::string(e.what()).rfind(
                      (dir / "mavu" / "settings").string() + ":1: geolocation_host: ", 0),
                  0u)
            << e.what();
    }
    std::filesystem::remove_all(dir);
}

// What loading gives: "host=GEOLOCATION_HOST" or "error=MESSAGE".
std::string load_outcome(const EnvLookup& env) {
    // Success and failure both become one string, so the child process below can send either
    // through a pipe and the table can compare them in one way.
    try {
        return "host=" + load_settings(env).geolocation_host;
    } catch (const SettingsError& e) {
        return std::string("error=") + e.what();
    }
}

// The outcome for a user whom permissions refuse: for root, a child process that has become
// "nobody" loads; "skip" when it cannot.
std::string load_outcome_unprivileged(const EnvLookup& env) {
    // Root passes file permission checks, so the permission rows would load without an error. An
    // ordinary user can load directly.
    if (::geteuid() != 0) return load_outcome(env);
    int out[2];
    if (::pipe(out) != 0) return "skip";
    const pid_t child = ::fork();
    // The child sends its answer and leaves through _exit(), so it neither carries on with the
    // remaining tests nor flushes output buffers copied from the parent.
    if (child == 0) {
        ::close(out[0]);
        // The group is changed first, because after setuid() the process no longer has the right
        // to change it. If any step fails the child does not try to load, as the result would
        // still be root's.
        const std::string text = ::setgid(65534) == 0 && ::setuid(65534) == 0 && ::getuid() != 0
                                     ? load_outcome(env)
                                     : "skip";
        (void)!::write(out[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(out[1]);
    // The parent has just closed its own writing end, so read() returns 0 once the child is gone.
    // With that end still open, the loop below would wait for ever.
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    ::waitpid(child, nullptr, 0);
    // If fork() failed, child is -1 and nothing was written, so the empty text is reported as a
    // skip and not as an outcome.
    return child > 0 ? text : "skip";
}

// Every way the file can be there and unusable, each refused with the file and the reason, and
// the two ways of its not being there, which mean the defaults.
TEST(SettingsFile, RefusesAFileThatIsThereButCannotBeRead) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("mavu-settings-kinds-" + std::to_string(::getpid()));
    const fs::path folder = dir / "mavu";
    const fs::path file = folder / "settings";
    const std::string good = "geolocation_host = http://localhost:9\n";
    const auto write = [](const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    // A row's make function builds one state of the disk inside an empty folder, and the loop
    // below compares what loading then gives.
    const struct {
        const char* what;
        std::function<void()> make;
        /// "host=" and the geolocation_host read, or the error after "FILE: "
        std::string outcome;
        // True sends the row through the unprivileged load. Rows that leave it out load in this
        // process, whoever runs it.
        bool refused_by_permissions = false;
    } cases[] = {
        {"missing file", [&] { fs::create_directories(folder); },
         "host=" + Settings{}.geolocation_host},
        {"missing folder", [] {}, "host=" + Settings{}.geolocation_host},
        {"a good file",
         [&] {
             fs::create_directories(folder);
             write(file, good);
         },
         "host=http://localhost:9"},
        {"a good file through a link",
         [&] {
             fs::create_directories(folder);
             write(folder / "real", good);
             // A relative link target is resolved from the link's own folder, so "real" is the
             // file written beside it.
             fs::create_symlink("real", file);
         },
         "host=http://localhost:9"},
        {"a dangling link",
         [&] {
             fs::create_directories(folder);
             fs::create_symlink("gone", file);
         },
         "is a symbolic link to nothing"},
        {"a link loop",
         [&] {
             fs::create_directories(folder);
             // The two links point at each other, settings to other and other to settings, so
             // following them never reaches a file.
             fs::create_symlink("other", file);
             fs::create_symlink("settings", folder / "other");
         },
         "cannot be read: Too many levels of symbolic links"},
        {"a folder at the path", [&] { fs::create_directories(file); }, "is a folder, not a file"},
        {"a file where the folder should be",
         [&] {
             fs::create_directories(dir);
             write(folder, good);
         },
         "cannot be read: Not a directory"},
        {"an unreadable file",
         [&] {
             fs::create_directories(folder);
             write(file, good);
             // The folder is opened to everyone so that the refusal comes from the file itself.
             // This is why the message says "opened" here and "read" in the row where the folder
             // is closed.
             fs::permissions(folder, fs::perms::all);
             fs::permissions(file, fs::perms::none);
         },
         "cannot be opened: Permission denied", true},
        {"an unreadable folder",
         [&] {
             fs::create_directories(folder);
             write(file, good);
             fs::permissions(folder, fs::perms::none);
         },
         "cannot be read: Permission denied", true},
        {"a FIFO",
         [&] {
             fs::create_directories(folder);
             // Opening a FIFO for reading normally waits for a writer, and none comes here, so the
             // kind of file has to be checked before an open that could block.
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         },
         "is not a regular file"},
        {"a link to /dev/zero",
         [&] {
             fs::create_directories(folder);
             // The device gives bytes without end, so it must be refused for its kind; reading to
             // the end would never finish.
             fs::create_symlink("/dev/zero", file);
         },
         "is not a regular file"},
        {"a file over the bound",
         [&] {
             fs::create_directories(folder);
             // The good line is 38 bytes long, so with the filler the file is 38 bytes over the
             // bound.
             write(file, good + std::string(k_settings_file_max_bytes, '#'));
         },
         "is larger than 64 KiB"},
        {"a file at the bound",
         [&] {
             fs::create_directories(folder);
             // The good line, the "#" and the filler add up to exactly the bound: 38 + 1 + (bound
             // - 39). The filler is a comment, so the file loads and shows that the limit itself
             // is allowed.
             write(file,
                   good + "#" + std::string(k_settings_file_max_bytes - good.size() - 1, 'x'));
         },
         "host=http://localhost:9"},
    };
    const auto env = env_of({{"XDG_CONFIG_HOME", dir.string()}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from an empty folder, since a file or link left by the row before would
        // change the outcome or make creating the next one fail.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Another user must be able to reach the folder for the permission rows.
        fs::permissions(dir, fs::perms::owner_all | fs::perms::others_exec);
        c.make();
        const std::string outcome =
            c.refused_by_permissions ? load_outcome_unprivileged(env) : load_outcome(env);
        if (outcome == "skip") {
            // Only this row is passed over. GTEST_SKIP() would return from the test and leave out
            // the remaining rows and the clean-up.
            std::cout << "[ SKIPPED  ] " << c.what << ": cannot drop root's privileges\n";
        } else {
            // Rows that load give the full outcome. The others give only the reason, and the path
            // is added here because it depends on the temporary folder.
            EXPECT_EQ(outcome, c.outcome.starts_with("host=")
                                   ? c.outcome
                                   : "error=" + file.string() + ": " + c.outcome);
        }
        // Gives the owner access again after the row that removed it; otherwise remove_all() could
        // not list the folder when run by an ordinary user. The missing-folder row has nothing to
        // change, hence the check.
        if (fs::exists(folder)) fs::permissions(folder, fs::perms::owner_all);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace mavu
