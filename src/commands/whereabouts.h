#pragma once
// Whereabouts questions: the computer's public address, host name and place, from a fresh
// IP-geolocation lookup for every question. Nothing is cached.

#include <string>

#include "core/rules.h"
#include "platform/online_services.h"

namespace mavu::commands {

/// The field's value as it is, or the empty text when the service gave none.
std::string field_text(const platform::GeoRecord& record, const std::string& name);

/// "[" latitude ", " longitude "]". A value that is a decimal number is written in its shortest
/// form with at least one digit after the point ("50.4501", "50.0"); any other value stays as it
/// is. "[]" when the record has neither.
std::string coordinates_text(const platform::GeoRecord& record);

/// The whole record for the Output label: one "name: value" line per field (ip, hostname,
/// street, housenumber, postal, city, state, country, lat, lng), empty values included.
std::string record_text(const platform::GeoRecord& record);

/// The address record in OpenStreetMap form for the Output label: "addr:housenumber",
/// "addr:street", "addr:city", "addr:state", "addr:country", "addr:postal", then "x"
/// (longitude) and "y" (latitude), one "name: value" line each.
std::string address_text(const platform::GeoRecord& record);

/// The whereabouts rules, in list order; they follow the date and time rules in their group.
/// A lookup that throws is not caught here.
Run whereabouts(Mode mode);

}  // namespace mavu::commands
