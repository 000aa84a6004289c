#pragma once
// Spoken web addresses and the pages of the social sites, opened in the default browser. Every
// piece of spoken text goes into an address percent-encoded.

#include "core/rules.h"

namespace mavu::commands {

/// "open" and ".com": the site spelled out, its blanks removed. First rule of its group; the
/// film and plan rules follow it.
Run web_address(Mode mode);

/// Discord, Pinterest, Reddit, TikTok and the tweet page; they follow the reminder rule.
Run social_sites(Mode mode);

/// Twitter search and Twitter, Facebook, Instagram, Freelancehunt and Stack Overflow: a group
/// of their own.
Run social_search_sites(Mode mode);

}  // namespace mavu::commands
