// Fuzz target: the calculator's arithmetic on any text. Every input gets an outcome; a crash,
// an exception, a hang or a sanitizer report is the failure.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "commands/calc_math.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto outcome = mavu::commands::calculate(text);
    // A result is finite and rounded; a fault has its text.
    if (outcome.ok() && !std::isfinite(outcome.value)) std::abort();
    if (!outcome.ok() && mavu::commands::fault_text(*outcome.fault) == nullptr) std::abort();
    (void)mavu::commands::evaluate(text);
    (void)mavu::commands::read_decimal_token(text);
    return 0;
}
