#pragma once
// Putting text into web addresses. Any text that did not come from the program itself (an
// utterance, a service reply) goes into an address only through url_component, so it can add
// no parameter, fragment or path of its own.

#include <string>
#include <string_view>

namespace mavu {

/// The text percent-encoded as one URL component: every byte except the unreserved characters
/// (A-Z a-z 0-9 - . _ ~) becomes %XX with upper-case hex digits; a space becomes %20. Bytes are
/// taken as they are, so UTF-8 text is encoded byte by byte and invalid UTF-8 survives intact.
std::string url_component(std::string_view text);

}  // namespace mavu
