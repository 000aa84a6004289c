#pragma once
// Weather, news, actors, questions about the last search subject, places, distances and
// directions: each answered by a prepared page of Google web search, News or Maps. Spoken text
// goes into the addresses percent-encoded; a route keeps its "/" between the points.

#include <optional>
#include <string>

#include "core/rules.h"

namespace mavu::commands {

/// The subject of the last web or encyclopedia search; unset until the first one.
using SearchSubject = std::optional<std::string>;

/// The route text as an address path: each point percent-encoded, the points joined by "/".
std::string route_path(const std::string& route);

Run weather_and_news(Mode mode);
/// Throws std::runtime_error, after the reply, when there is no search subject yet.
Run actor_questions(const SearchSubject& subject, Mode mode);
/// Throws std::runtime_error when there is no search subject yet.
Run pronoun_questions(const SearchSubject& subject, Mode mode);
Run places(Mode mode);
Run distance(Mode mode);
Run directions_from(Mode mode);
/// Puts the computer's city and country (IP geolocation; a failed lookup counts as empty
/// fields) in front of the destination.
Run directions_to(Mode mode);

}  // namespace mavu::commands
