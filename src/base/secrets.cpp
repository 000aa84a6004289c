#include "base/secrets.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <vector>

namespace mavu::secrets {
namespace {

struct Kept {
    std::mutex mutex;
    /// In lower case: see masked().
    std::vector<std::string> values;
};

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

Kept& kept() {
    static Kept k;
    return k;
}

}  // namespace

void keep(std::string value) {
    if (value.empty()) return;
    auto& k = kept();
    std::lock_guard lock(k.mutex);
    k.values.push_back(lower_ascii(value));
}

std::string masked(std::string_view text) {
    auto& k = kept();
    std::lock_guard lock(k.mutex);
    if (k.values.empty()) return std::string(text);
    // The program changes the case of what it shows (the Said label is in title case), and a
    // key in another case is still the key: letters are compared without case.
    const std::string lower = lower_ascii(text);
    // Marked first and written after, so that one secret inside another, or two that overlap,
    // leave no piece of either in view.
    std::vector<bool> hidden(text.size(), false);
    bool any = false;
    for (const auto& value : k.values) {
        for (auto at = lower.find(value); at != std::string::npos; at = lower.find(value, at + 1)) {
            std::fill(hidden.begin() + static_cast<std::ptrdiff_t>(at),
                      hidden.begin() + static_cast<std::ptrdiff_t>(at + value.size()), true);
            any = true;
        }
    }
    if (!any) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!hidden[i]) {
            out += text[i];
        } else if (i == 0 || !hidden[i - 1]) {
            out += k_mask;
        }
    }
    return out;
}

void forget_all() {
    auto& k = kept();
    std::lock_guard lock(k.mutex);
    k.values.clear();
}

}  // namespace mavu::secrets
