#pragma once
// Questions answered from the web: video searches, the classroom shortcut, one-sentence
// encyclopedia answers and web searches opened in the browser.

#include <optional>
#include <string>

#include "core/rules.h"

namespace mavu::commands {

struct SearchState {
    /// The subject of the last search, for the pronoun questions; unset until the first.
    std::optional<std::string> for_next_search;
};

/// YouTube Kids and YouTube searches, and Google Classroom.
Run video_search_and_classroom(Mode mode);
/// Wikipedia's one-sentence answers; a question it has no article for becomes a web search.
Run encyclopedia(SearchState& state, Mode mode);
/// Google searches for what is asked or for the whole utterance.
Run web_search(SearchState& state, Mode mode);

}  // namespace mavu::commands
