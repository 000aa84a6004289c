/*
 * Turns defaults, file text and environment variables into one checked Settings value, with a
 * single table driving the parsing, checking, storing and printing. load_settings runs the steps
 * in order: find the path, read the bytes within a size bound, parse them line by line, then lay
 * the environment's secrets on top. Both sources send a value through refusal before store, which
 * does no checking of its own. Problems surface as SettingsError, and a missing file simply leaves
 * the defaults. Apart from the constant table no state is kept here, so callers carry the result
 * onward.
 */
#include "core/settings_file.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <istream>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>

#include "base/secrets.h"

namespace mavu {
namespace {

using Kind = SettingKind;
using Row = SettingRow;

// One row per field of Settings.
const std::array k_rows = {
    Row{"support_site", &Settings::support_site, Kind::Address},
    Row{"google_search", &Settings::google_search, Kind::Address},
    Row{"geolocation_host", &Settings::geolocation_host, Kind::Address},
    Row{"youtube", &Settings::youtube, Kind::Address},
    Row{"youtube_kids", &Settings::youtube_kids, Kind::Address},
    Row{"google_classroom", &Settings::google_classroom, Kind::Address},
    Row{"story_site", &Settings::story_site, Kind::Address},
    Row{"maker_site", &Settings::maker_site, Kind::Address},
    Row{"translator_site", &Settings::translator_site, Kind::Address},
    Row{"google_translate", &Settings::google_translate, Kind::Address},
    Row{"bing_translator", &Settings::bing_translator, Kind::Address},
    Row{"translation_host", &Settings::translation_host, Kind::Address},
    Row{"translation_api_key", &Settings::translation_api_key, Kind::Text, true},
    Row{"wikipedia_host", &Settings::wikipedia_host, Kind::Address},
    Row{"russian_voice", &Settings::russian_voice, Kind::Text},
    Row{"connection_url", &Settings::connection_url, Kind::Address},
    Row{"speed_test_server", &Settings::speed_test_server, Kind::Address},
    Row{"google_news", &Settings::google_news, Kind::Address},
    Row{"google_maps", &Settings::google_maps, Kind::Address},
    Row{"youtube_music", &Settings::youtube_music, Kind::Address},
    Row{"top_songs_video_id", &Settings::top_songs_video_id, Kind::Text},
    Row{"music_playlist_id", &Settings::music_playlist_id, Kind::Text},
    Row{"discord", &Settings::discord, Kind::Address},
    Row{"pinterest", &Settings::pinterest, Kind::Address},
    Row{"reddit", &Settings::reddit, Kind::Address},
    Row{"tiktok", &Settings::tiktok, Kind::Address},
    Row{"twitter", &Settings::twitter, Kind::Address},
    Row{"facebook", &Settings::facebook, Kind::Address},
    Row{"instagram", &Settings::instagram, Kind::Address},
    Row{"freelancehunt", &Settings::freelancehunt, Kind::Address},
    Row{"stack_overflow", &Settings::stack_overflow, Kind::Address},
    Row{"recogniser", &Settings::recogniser, Kind::Text},
    Row{"voice_profile", &Settings::voice_profile, Kind::Text},
    Row{"transcription_host", &Settings::transcription_host, Kind::Address},
    Row{"transcription_model", &Settings::transcription_model, Kind::Text},
    Row{"transcription_key", &Settings::transcription_key, Kind::Text, true},
};

// The result is a view into the caller's characters, so they must outlive it. Cutting "\r" lets a
// file with Windows line ends read the same; a line of blanks alone gives an empty view.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// Why the value does not fit the row's kind; empty when it does.
std::string refusal(const Row& row, std::string_view value) {
    switch (row.kind) {
        // An empty text passes, so "key =" clears a default. The cast to unsigned char keeps UTF-8
        // bytes above 0x7f from counting as negative and being refused.
        case Kind::Text:
            for (const char c : value)
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                    return "the value holds a control character";
            return {};
        case Kind::Address: {
            std::string_view rest;
            if (starts_with_nocase(value, "https://"))
                rest = value.substr(8);
            else if (starts_with_nocase(value, "http://"))
                rest = value.substr(7);
            else
                return "expected an address starting with https:// or http://, got \"" +
                       std::string(value) + "\"";
            if (rest.empty() || rest.front() == '/') return "the address has no host";
            for (const char c : value)
                if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
                    return "the address holds a blank or a control character";
            if (value.find_first_of("?#") != std::string_view::npos)
                return "the address may not hold a query or fragment (\"?\" or \"#\")";
            return {};
        }
    }
    // Reached only by a kind outside the enum; each known kind returns inside the switch.
    return {};
}

void store(Settings& settings, const Row& row, std::string_view value) {
    std::string text(value);
    // Addresses are joined with paths that start with "/".
    if (row.kind == Kind::Address)
        while (text.size() > 1 && text.back() == '/') text.pop_back();
    settings.*row.member = std::move(text);
}

// Keys match exactly, case included. The pointer leads into the caller's table and is valid only
// as long as that table is.
const Row* find_row(std::span<const Row> rows, std::string_view key) {
    for (const auto& row : rows)
        if (row.key == key) return &row;
    return nullptr;
}

}  // namespace

std::span<const SettingRow> setting_rows() {
    return k_rows;
}

// "translation_api_key" becomes "MAVU_TRANSLATION_API_KEY"; a character that is neither letter nor
// digit turns into "_".
std::string environment_name(std::string_view key) {
    std::string name = "MAVU_";
    for (const char c : key)
        name += std::isalnum(static_cast<unsigned char>(c))
                    ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                    : '_';
    return name;
}

std::string settings_file_path(const EnvLookup& env) {
    const std::string folder = platform::config_folder(env);
    if (folder.empty()) return {};
    return platform::join_path(folder, "settings");
}

// Settings are taken by value, so a throw half-way leaves the caller's copy untouched. Keys the
// file does not mention keep the values passed in.
Settings read_settings(std::istream& in, const std::string& source, Settings settings,
                       std::span<const SettingRow> rows) {
    // Holds views of the table's keys, not of line, whose buffer is overwritten on each turn of
    // the loop.
    std::set<std::string_view> seen;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in an error matches what an
        // editor shows.
        ++number;
        const std::string where = source + ":" + std::to_string(number) + ": ";
        const std::string_view text = trimmed(line);
        if (text.empty() || text.front() == '#') continue;
        // The first "=" splits the line, so "voice_profile = a=b" gives the value "a=b". A "#"
        // counts as a comment only at the start of a line; later on it belongs to the value.
        const auto equals = text.find('=');
        // The line is not repeated: a key pasted on a line of its own, or written
        // "key: value", would be shown to whoever reads the error.
        if (equals == std::string_view::npos)
            throw SettingsError(where + "expected \"key = value\", but the line has no \"=\"");
        const std::string_view key = trimmed(text.substr(0, equals));
        const std::string_view value = trimmed(text.substr(equals + 1));
        const Row* row = find_row(rows, key);
        if (!row) throw SettingsError(where + std::string(key) + ": no such setting");
        // A repeat is refused even when both lines give the same value.
        if (!seen.insert(row->key).second)
            throw SettingsError(where + std::string(key) + ": set twice");
        if (auto why = refusal(*row, value); !why.empty()) {
            // A secret's value is not repeated back, even in an error.
            if (row->secret) why = "the value is not accepted";
            throw SettingsError(where + std::string(key) + ": " + why);
        }
        store(settings, *row, value);
    }
    // The loop ends the same way at the end of the input and on a read failure; only bad() tells
    // them apart, and without it a half-read file would pass as complete.
    if (in.bad()) throw SettingsError(source + ": cannot be read");
    return settings;
}

void apply_environment(Settings& settings, const EnvLookup& env, std::span<const SettingRow> rows) {
    for (const auto& row : rows) {
        if (!row.secret) continue;
        const std::string name = environment_name(row.key);
        const char* value = env(name.c_str());
        // Only an unset variable is skipped. One that is set but empty is stored, and so clears a
        // key given in the file.
        if (!value) continue;
        // The reason is dropped because refusal can quote the value in its message.
        if (!refusal(row, trimmed(value)).empty())
            throw SettingsError(name + ": the value is not accepted");
        store(settings, row, trimmed(value));
    }
}

std::optional<std::string> read_settings_file(const std::string& path) {
    namespace fs = std::filesystem;
    const auto refuse = [&](const std::string& why) { return SettingsError(path + ": " + why); };
    std::error_code ec;
    // Only "nothing there" means the defaults: the file or a folder on its way is missing. A
    // file that is there but cannot be read is the user's mistake to hear about.
    const fs::file_status entry = fs::symlink_status(path, ec);
    if (ec == std::errc::no_such_file_or_directory) return std::nullopt;
    if (ec) throw refuse("cannot be read: " + ec.message());
    // Follows links this time. "Not found" here, after the entry was found above, means a dangling
    // link if that entry was one.
    const fs::file_status target = fs::status(path, ec);
    if (ec == std::errc::no_such_file_or_directory && fs::is_symlink(entry))
        throw refuse("is a symbolic link to nothing");
    if (ec) throw refuse("cannot be read: " + ec.message());
    // The type is known before the file is opened: opening a FIFO would wait for a writer, and
    // a device such as /dev/zero never ends.
    if (fs::is_directory(target)) throw refuse("is a folder, not a file");
    if (!fs::is_regular_file(target)) throw refuse("is not a regular file");
    const std::string too_large =
        "is larger than " + std::to_string(k_settings_file_max_bytes / 1024) + " KiB";
    const auto size = fs::file_size(path, ec);
    if (ec) throw refuse("cannot be read: " + ec.message());
    // A file of exactly 65536 bytes is accepted; one of 65537 is refused.
    if (size > k_settings_file_max_bytes) throw refuse(too_large);

    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    // The C standard does not require fopen to set errno, so it is cleared first, and EIO stands
    // in if it is still zero.
    errno = 0;
    // Closes the file on each way out, throws included. The deleter is not run for a null pointer,
    // so fclose never receives one.
    const std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw refuse("cannot be opened: " + std::generic_category().message(errno ? errno : EIO));
    // Read one byte past the bound: a file that grew since its size was asked is refused too.
    std::string text(k_settings_file_max_bytes + 1, '\0');
    // With an element size of 1 the result is a byte count. A short count can mean the end of the
    // file or an error, which ferror settles.
    const std::size_t got = std::fread(text.data(), 1, text.size(), file.get());
    if (std::ferror(file.get())) throw refuse("cannot be read");
    if (got > k_settings_file_max_bytes) throw refuse(too_large);
    // Drops the unused zero bytes, which would otherwise be parsed as part of the last line.
    text.resize(got);
    return text;
}

Settings load_settings(const EnvLookup& env) {
    Settings settings;
    const std::string path = settings_file_path(env);
    if (!path.empty()) {
        if (const auto text = read_settings_file(path)) {
            std::istringstream in(*text);
            // The defaults go in as the starting values, so the file changes only the keys it
            // names.
            settings = read_settings(in, path, settings);
        }
    }
    // Runs after the file so that a variable wins over it, and also when there is no file or no
    // folder for one.
    apply_environment(settings, env);
    return settings;
}

// Goes by the row's secret flag, the same one that opens a key to the environment and masks it in
// print, so a new secret is covered by setting that flag.
void keep_secrets(const Settings& settings, std::span<const SettingRow> rows) {
    for (const auto& row : rows)
        if (row.secret) secrets::keep(settings.*row.member);
}

std::string settings_text(const Settings& settings, std::span<const SettingRow> rows) {
    std::string text;
    for (const auto& row : rows) {
        // A copy, so masking never touches the settings in use. An empty secret is printed empty,
        // which shows that it is not set.
        std::string value = settings.*row.member;
        if (row.secret && !value.empty()) value = "******** (set)";
        text += std::string(row.key) + " = " + value + "\n";
    }
    return text;
}

}  // namespace mavu
