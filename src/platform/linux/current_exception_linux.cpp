/*
 * Describes the exception being handled by its demangled type, its message and up to 32 stack
 * frames. It must be called while an exception is being handled, because a bare throw without one
 * terminates the program.
 */
#include <cxxabi.h>
#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <exception>

#include "platform/current_exception.h"

namespace mavu::platform {

std::string describe_current_exception() {
    std::string text;
    if (auto* type = abi::__cxa_current_exception_type()) {
        int status = 0;
        char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
        text = status == 0 && name ? name : type->name();
        // The demangled name is malloc'ed; free also accepts the null of a failed demangling.
        std::free(name);
    } else {
        text = "unknown exception";
    }
    try {
        // Rethrowing gives access to the object by type; one not derived from std::exception adds
        // no message.
        throw;
    } catch (const std::exception& e) {
        text += ": ";
        text += e.what();
    } catch (...) {
    }
    std::array<void*, 32> frames{};
    const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
    char** symbols = backtrace_symbols(frames.data(), count);
    text += "\nStack where it was caught (innermost first):";
    for (int i = 0; i < count; ++i) {
        text += "\n  ";
        text += symbols ? symbols[i] : "?";
    }
    std::free(symbols);
    return text;
}

}  // namespace mavu::platform
