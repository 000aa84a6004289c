#pragma once
// Putting text into web addresses. Any text that did not come from the program itself (an
// utterance, a service reply) goes into an address only through url_component or
// url_path_segment, so it can add no parameter, fragment or path of its own.

#include <string>
#include <string_view>

namespace mavu {

/// The text percent-encoded as one URL component: every byte except the unreserved characters
/// (A-Z a-z 0-9 - . _ ~) becomes %XX with upper-case hex digits; a space becomes %20. Bytes are
/// taken as they are, so UTF-8 text is encoded byte by byte and invalid UTF-8 survives intact.
std::string url_component(std::string_view text);

/// The text as one segment of an address path: encoded as url_component does (so a "/" in it
/// is %2F and cannot start a segment of its own), and a text of dots alone, "." or "..", with
/// an encoded blank after it ("..%20"). Browsers resolve such a segment, and its encoded form
/// "%2E%2E" alike, as "this folder" or "the folder above", which would drop the path before it.
std::string url_path_segment(std::string_view text);

}  // namespace mavu
