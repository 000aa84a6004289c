#pragma once
// Weather, news, actors, questions about the last search subject, places, distances and
// directions: each answered by a prepared page of Google web search, News or Maps. Spoken text
// goes into the addresses percent-encoded; a route has a "/" between its points and none of its
// own.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/rules.h"

namespace mavu::commands {

/// The subject of the last web or encyclopedia search; unset until the first one.
using SearchSubject = std::optional<std::string>;

/// The points of a route text: the text cut at every occurrence of each separator in turn (also
/// inside words). A "/" the text itself holds stays inside its point.
std::vector<std::string> route_points(std::string_view text,
                                      std::span<const std::string_view> separators);

/// The points as an address path: each one path segment (url_path_segment: a "/" in it is
/// encoded, a point of dots alone cannot climb the path), joined by "/".
std::string route_path(std::span<const std::string> points);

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
