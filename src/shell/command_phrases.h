#pragma once
// What the assistant listens for, read off its own rule lists: the example phrases of every row
// of both lists (what a user says to reach it), the words the rules always write with a capital
// that no example has ("Monday"), and the wake word's misheard forms. The offline recogniser's
// command language model is built from them, with the spoken numbers the number rules read.

#include <string>
#include <vector>

namespace mavu {

/// Each text once, in list order (wake mode first).
std::vector<std::string> command_phrase_texts();

}  // namespace mavu
