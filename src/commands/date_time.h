#pragma once
// Date and time questions: time, weekday, month, year, date and the days until New Year, read
// from the local clock at the moment the rule runs.

#include <string>

#include "core/rules.h"
#include "platform/clock.h"

namespace mavu::commands {

/// "07:05:09": 24-hour hours, minutes and seconds, two digits each.
std::string time_text(platform::LocalTime t);
/// "Monday".
std::string weekday_text(platform::LocalTime t);
/// "May".
std::string month_text(platform::LocalTime t);
/// "2024".
std::string year_text(platform::LocalTime t);
/// "2024-05-01".
std::string date_text(platform::LocalTime t);
/// Calendar days from today to 1 January of the next year: 1 on 31 December, the length of the
/// year on 1 January.
int days_until_new_year(platform::LocalTime t);

/// The date and time rules of the unit-conversion group, in list order.
Run date_and_time(Mode mode);

}  // namespace mavu::commands
