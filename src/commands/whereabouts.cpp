#include "commands/whereabouts.h"

#include <array>
#include <charconv>
#include <cmath>
#include <span>
#include <string_view>

#include "base/number_text.h"
#include "base/url.h"
#include "core/turn.h"

namespace mavu::commands {
namespace {

// Speaking rate handed to the Tone of the location answer; the other answers here set none.
constexpr int k_location_rate = 200;
// How long the two multi-line records are waited on after they are shown.
constexpr double k_record_seconds = 5;

// Questions answered with one field of the record, in list order.
struct FieldRow {
    const char* phrase;
    const char* field;
    const char* reply;  ///< the field's value follows it directly
    bool show_after;    ///< the value goes to the Output label once it has been spoken
    std::array<const char*, 2> examples;
};

constexpr std::array<FieldRow, 8> k_field_rows = {{
    {" my IP", "ip", "Your IP adress is...", true, {"Mavu what is my IP", "tell me my IP"}},
    {" my hostname",
     "hostname",
     "Your hostname is...",
     true,
     {"Mavu what is my hostname", "what is my hostname"}},
    {" my street",
     "street",
     "Your street name is...",
     false,
     {"Mavu what is my street", "name my street"}},
    {" my postcode",
     "postal",
     "Your postcode number is...",
     true,
     {"Mavu tell me my postcode", "what's my postcode"}},
    {" my house",
     "housenumber",
     "Your house number is...",
     true,
     {"Mavu what is my house number", "number of my house"}},
    {" my country",
     "country",
     "Your country is...",
     true,
     {"Mavu which is my country", "name my country"}},
    {" my city", "city", "Your city is...", false, {"Mavu what is my city", "which is my city"}},
    {" my state", "state", "Your state is...", false, {"Mavu what is my state", "name my state"}},
}};

// Fixes the order of the lines in record_text; the length of its row array follows from this list.
constexpr std::array<const char*, 10> k_record_fields = {
    "ip", "hostname", "street", "housenumber", "postal", "city", "state", "country", "lat", "lng"};

// One output line: the label to print and the record field that supplies its value.
struct AddressLine {
    const char* name;
    const char* field;
};
// x takes the longitude and y the latitude, the reverse of the order in coordinates_text.
constexpr std::array<AddressLine, 8> k_address_lines = {{
    {"addr:housenumber", "housenumber"},
    {"addr:street", "street"},
    {"addr:city", "city"},
    {"addr:state", "state"},
    {"addr:country", "country"},
    {"addr:postal", "postal"},
    {"x", "lng"},
    {"y", "lat"},
}};

// Called once per answer, so that all parts of a reply come from the same record.
platform::GeoRecord look_up(Turn& t) {
    return t.io().os.geolocation->lookup();
}

// Normalises a number and returns anything else untouched. "50" becomes "50.0", "50.4501" keeps
// its digits, and "north" comes back as it is.
std::string coordinate_text(const std::string& value) {
    double number = 0;
    const char* end = value.data() + value.size();
    auto [p, ec] = std::from_chars(value.data(), end, number);
    // The whole text must be used up, so "50N" is not cut down to 50. from_chars also accepts
    // "inf" and "nan", which the finiteness test turns away.
    if (value.empty() || ec != std::errc() || p != end || !std::isfinite(number)) return value;
    std::string text = shortest_text(number);
    // A text with an exponent is already a complete decimal form; adding ".0" after it would spoil
    // the number.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// Joins the rows with line breaks between them and none at the end.
std::string lines(const platform::GeoRecord& record, std::span<const AddressLine> rows) {
    std::string out;
    for (const auto& row : rows) {
        if (!out.empty()) out += '\n';
        out += std::string(row.name) + ": " + field_text(record, row.field);
    }
    return out;
}

// The value is fetched before anything is said, so a lookup that throws leaves no half-spoken
// answer. With an absent field only the lead-in is spoken.
void answer_field(Turn& t, const FieldRow& row) {
    const auto value = field_text(look_up(t), row.field);
    t.reply(row.reply + value);
    if (row.show_after) t.show(value);
}

// The wait comes after the text is set and delays the end of the action.
void show_for_a_while(Turn& t, const std::string& text) {
    t.show(text);
    t.wait(k_record_seconds);
}

// Speaks street, state, city and country in that order, with dots between them; a missing field
// just leaves its dots.
void tell_location(Turn& t) {
    const auto r = look_up(t);
    const std::string spoken = "You are in..." + field_text(r, "street") + "..." +
                               field_text(r, "state") + "..." + field_text(r, "city") + "..." +
                               "It's...." + field_text(r, "country");
    // Stored by hand here because the sentence goes straight to the speech service, with its own
    // tone, and not through the turn's reply.
    t.state().repeat = spoken;
    t.io().speech.mavu_say(spoken, Tone{k_location_rate});
}

void tell_coordinates(Turn& t) {
    const auto coordinates = coordinates_text(look_up(t));
    t.reply("Your coordinates are..." + coordinates);
    t.show(coordinates);
}

// Spoken with two dots, kept for "repeat" with three, then searched for on the web.
void show_coordinates(Turn& t) {
    const auto coordinates = coordinates_text(look_up(t));
    t.say("Your coordinates are.." + coordinates);
    t.state().repeat = "Your coordinates are..." + coordinates;
    t.show(coordinates);
    // A view into coordinates, which outlives it. "[50.4501, 30.5]" is searched for as "50.4501,
    // 30.5".
    std::string_view bare = coordinates;
    if (bare.starts_with('[')) bare.remove_prefix(1);
    if (bare.ends_with(']')) bare.remove_suffix(1);
    t.io().os.browser->open(t.io().settings.google_search + "/search?q=" + url_component(bare));
}

}  // namespace

std::string field_text(const platform::GeoRecord& record, const std::string& name) {
    const auto it = record.find(name);
    return it == record.end() ? std::string() : it->second;
}

std::string coordinates_text(const platform::GeoRecord& record) {
    const auto lat = field_text(record, "lat");
    const auto lng = field_text(record, "lng");
    // Only a record without both values gives the bare brackets; with one missing, its side stays
    // empty, as in "[, 30.5]".
    if (lat.empty() && lng.empty()) return "[]";
    return "[" + coordinate_text(lat) + ", " + coordinate_text(lng) + "]";
}

std::string record_text(const platform::GeoRecord& record) {
    std::array<AddressLine, k_record_fields.size()> rows;
    // Label and field are the same word here, which lets lines serve both record layouts.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = {k_record_fields[i], k_record_fields[i]};
    return lines(record, rows);
}

std::string address_text(const platform::GeoRecord& record) {
    return lines(record, k_address_lines);
}

Run whereabouts(Mode mode) {
    std::vector<Row> rows;
    rows.push_back({with_wake_word(has("all about my IP")),
                    {has("all about my IP")},
                    [](Turn& t) { show_for_a_while(t, record_text(look_up(t))); },
                    {"Mavu tell me all about my IP", "all about my IP please"}});
    for (const auto& field : k_field_rows)
        rows.push_back({with_wake_word(has(field.phrase)),
                        {has(field.phrase)},
                        [&field](Turn& t) { answer_field(t, field); },
                        {field.examples.begin(), field.examples.end()}});
    rows.push_back({with_wake_word(has("coordinates and address")),
                    {has("coordinates and address")},
                    [](Turn& t) { show_for_a_while(t, address_text(look_up(t))); },
                    {"Mavu show coordinates and address", "coordinates and address"}});
    // A whole-utterance phrase is, in wake mode, the wake word, a space and the phrase.
    rows.push_back({with_wake_word(has(" my location")) || eq("Mavu locate me") ||
                        with_wake_word(has("location of myself")) ||
                        with_wake_word(has("location of my ")) || eq("Mavu where am I") ||
                        eq("Mavu where I am"),
                    {has(" my location"), eq("locate me"), has("location of myself"),
                     has("location of my "), eq("where am I"), eq("where I am")},
                    tell_location,
                    {"Mavu where am I", "what is my location", "where am I"}});
    rows.push_back({with_wake_word(has("show my coordinates")) ||
                        with_wake_word(has("show coordinates of myself")) ||
                        with_wake_word(has("show coordinates of my ")),
                    {has("show my coordinates"), has("show coordinates of myself"),
                     has("show coordinates of my ")},
                    show_coordinates,
                    {"Mavu show my coordinates", "show coordinates of my phone"}});
    rows.push_back(
        {with_wake_word(has(" my coordinates")) || with_wake_word(has("coordinates of myself")) ||
             with_wake_word(has("coordinates of my ")) || eq("Mavu coordinates of me") ||
             with_wake_word(has("coordinates of mine")) || with_wake_word(has("coordinate me")),
         {has(" my coordinates"), has("coordinates of myself"), has("coordinates of my "),
          eq("coordinates of me"), has("coordinates of mine"), has("coordinate me")},
         tell_coordinates,
         {"Mavu what are my coordinates", "coordinate me"}});
    return family_run("whereabouts", mode, std::move(rows));
}

}  // namespace mavu::commands
