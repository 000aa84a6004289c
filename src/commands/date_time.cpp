#include "commands/date_time.h"

#include <array>
#include <cstdio>

#include "core/turn.h"

namespace mavu::commands {
namespace {

using namespace std::chrono;

// Sunday comes first because the index is weekday::c_encoding(), which counts from Sunday as 0.
constexpr std::array<const char*, 7> k_weekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};
// Indexed by month number minus 1.
constexpr std::array<const char*, 12> k_months = {"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};

// Clock answers are spoken a little slower than the usual replies.
constexpr int k_clock_rate = 200;

// Flooring to days drops the time of day, which a calendar date cannot hold.
year_month_day calendar_day(platform::LocalTime t) {
    return year_month_day{floor<days>(t)};
}

// Gives the count the signature that ClockAnswer::value needs; 30 December gives "2 days".
std::string days_text(platform::LocalTime t) {
    // Always the plural word, "1 days" included.
    return std::to_string(days_until_new_year(t)) + " days";
}

// Where the answer appears in the Output label, if at all.
enum class Shown { Nothing, ValueBefore, ReplyBefore, ValueAfter };
// What "repeat" says again afterwards.
enum class Kept { Reply, ValueOrItIs };

// Holds only pointers and enums, so the handler can keep its own copy; prefix must point to text
// that outlives it, such as a literal.
struct ClockAnswer {
    std::string (*value)(platform::LocalTime);
    const char* prefix;  ///< put before the value in the spoken reply
    Shown shown;
    // ValueOrItIs makes "repeat" differ from the spoken reply: the year is spoken as "2024", but a
    // conversation keeps "It is 2024".
    Kept kept;
};

Handler answer(ClockAnswer a) {
    return [a](Turn& t) {
        // The clock is read once, so the shown, spoken and kept texts agree even when a second
        // passes while speaking.
        const std::string value = a.value(t.io().clock().now());
        const std::string spoken = a.prefix + value;
        if (a.shown == Shown::ValueBefore) t.show(value);
        if (a.shown == Shown::ReplyBefore) t.show(spoken);
        // Goes straight to the speech object to set the rate, so "repeat" has to be stored by the
        // code below.
        t.io().speech.mavu_say(spoken, Tone{k_clock_rate});
        if (a.shown == Shown::ValueAfter) t.show(value);
        // In wake mode "repeat" keeps the bare value; in a conversation it keeps a sentence.
        if (a.kept == Kept::Reply)
            t.state().repeat = spoken;
        else
            t.state().repeat = t.wake() ? value : "It is " + value;
    };
}

// Separate substrings in wake mode: "know" holds "now", so "do you know what month it is" is a
// month question; a conversation wants the whole phrase.
std::vector<Row> clock_rows() {
    return {
        {has("Mavu what time"),
         {has("what time")},
         answer({time_text, "It's ", Shown::ValueBefore, Kept::ValueOrItIs}),
         {"Mavu what time is it", "what time is it now"}},
        {with_wake_word(has("day is it today")) || with_wake_word(has("day today")),
         {has("day is it today"), has("day today")},
         answer({weekday_text, "It is ", Shown::ReplyBefore, Kept::Reply}),
         {"Mavu what day is it today", "which day today"}},
        {with_wake_word(has("month") && has("now")) || with_wake_word(has("month") && has("today")),
         {has("months right now"), has("months now"), has("month right now"), has("month now"),
          has("months today"), has("month today")},
         answer({month_text, "It's ", Shown::Nothing, Kept::ValueOrItIs}),
         {"Mavu what month is it now", "which month right now"}},
        {with_wake_word(has("year") && has("now")) || with_wake_word(has("year") && has("today")),
         {has("year right now"), has("year now"), has("year today")},
         answer({year_text, "", Shown::Nothing, Kept::ValueOrItIs}),
         {"Mavu what year is it now", "which year today"}},
        {has("Mavu what date"),
         {has("what date")},
         answer({date_text, "It's ", Shown::ValueAfter, Kept::ValueOrItIs}),
         {"Mavu what date is it", "what date is today"}},
        {with_wake_word(has("till") && has("New Year")) ||
             with_wake_word(has("until") && has("New Year")),
         {has("till New Year") || has("till the New Year") || has("until New Year") ||
          has("until the New Year")},
         answer({days_text, "", Shown::Nothing, Kept::Reply}),
         {"Mavu how many days till New Year", "how many days until New Year"}},
    };
}

}  // namespace

std::string time_text(platform::LocalTime t) {
    // Subtracting midnight leaves the time of day, and flooring to seconds cuts the fraction:
    // 07:05:09.9 gives "07:05:09".
    const hh_mm_ss hms{floor<seconds>(t - floor<days>(t))};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(hms.hours().count()),
                  static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
    return buf;
}

std::string weekday_text(platform::LocalTime t) {
    // c_encoding() yields 0 to 6 for a real day, so the index stays inside the array.
    return k_weekdays[weekday{floor<days>(t)}.c_encoding()];
}

std::string month_text(platform::LocalTime t) {
    // Months count from 1: May is 5 and reads index 4.
    return k_months[static_cast<unsigned>(calendar_day(t).month()) - 1];
}

std::string year_text(platform::LocalTime t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", static_cast<int>(calendar_day(t).year()));
    return buf;
}

std::string date_text(platform::LocalTime t) {
    const auto ymd = calendar_day(t);
    char buf[24];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

// Counts between whole days, so the hour does not matter: at 23:59 on 30 December 2024 the result
// is still 2.
int days_until_new_year(platform::LocalTime t) {
    const auto today = floor<days>(t);
    const year next_year = calendar_day(t).year() + years{1};
    const auto next = local_days{next_year / January / 1};
    return static_cast<int>((next - today).count());
}

Run date_and_time(Mode mode) {
    return family_run("date and time", mode, clock_rows());
}

}  // namespace mavu::commands
