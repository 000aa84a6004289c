#pragma once
// What the assistant listens for, read off its own rule lists: the texts of every has, eq and
// starts predicate of both lists, and the wake word's misheard forms. The offline recogniser's
// command language model is built from them.

#include <string>
#include <vector>

namespace mavu {

/// Each text once, in the order the lists first use it.
std::vector<std::string> command_phrase_texts();

}  // namespace mavu
