#pragma once
// A trigram language model in ARPA form, counted from a small corpus of sentences: absolute
// discounting with back-off weights that keep every distribution summing to one.

#include <string>
#include <vector>

namespace mavu::platform::listening {

/// The corpus: sentences of lower-case words. The model adds "<s>" and "</s>" itself.
std::string arpa_trigram_model(const std::vector<std::vector<std::string>>& sentences,
                               double discount = 0.5);

}  // namespace mavu::platform::listening
