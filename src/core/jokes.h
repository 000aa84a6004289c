#pragma once
// The jokes the assistant tells: one line each, most of them a question followed by its answer.

#include <span>
#include <string_view>

namespace mavu {

/// The 43 jokes, in a fixed order; a joke is picked from the whole list each time.
std::span<const std::string_view> jokes_list();

}  // namespace mavu
