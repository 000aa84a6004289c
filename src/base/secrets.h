#pragma once
// Secrets (API keys) never reach the log, the terminal or the window. Start-up keeps the values
// that are configured, and every place that writes text out of the program passes it through
// masked(), so a service's error reply, an exception or a transcript that repeats a key shows
// the mask instead.

#include <string>
#include <string_view>

namespace mavu::secrets {

/// What a secret is written as.
inline constexpr std::string_view k_mask = "********";

/// From now on masked() hides the value wherever it occurs. An empty value hides nothing and is
/// not kept. Any thread.
void keep(std::string value);

/// The text with every kept value hidden, in any case of its letters (A-Z and a-z are compared
/// alike, since the program shows some texts in title case): each stretch of the text that one
/// or more kept values cover (overlapping or back to back) becomes one k_mask. Any thread.
std::string masked(std::string_view text);

/// Forgets every kept value; for tests, which keep values of their own.
void forget_all();

}  // namespace mavu::secrets
