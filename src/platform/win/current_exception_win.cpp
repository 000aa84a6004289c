/*
 * Builds a text from the exception being handled: its type, its message if it derives from
 * std::exception, and the stack at the point of asking, one line per frame. It works only inside a
 * catch block, because it rethrows the current exception to look at it, and a bare throw with
 * nothing being handled ends the program.
 */
#include <windows.h>

// GCC and Clang (mingw-w64) name the exception being handled and demangle it; MSVC has neither.
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define MAVU_HAS_CXXABI 1
#endif

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <typeinfo>

#include "platform/current_exception.h"
#include "platform/win/utf16.h"

namespace mavu::platform {
namespace {

std::string demangled(const char* name) {
#ifdef MAVU_HAS_CXXABI
    int status = 0;
    // The demangled name is allocated with malloc and so needs free once copied; on failure the
    // raw name is used, and freeing null does nothing.
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string text = status == 0 && readable ? readable : name;
    std::free(readable);
    return text;
#else
    return name;  // MSVC's names are readable as they are ("class std::runtime_error")
#endif
}

std::string current_type_name() {
#ifdef MAVU_HAS_CXXABI
    // This finds the type of any C++ exception, a thrown int included; the branch without cxxabi
    // can name only those derived from std::exception.
    if (const auto* type = abi::__cxa_current_exception_type()) return demangled(type->name());
    return "unknown exception";
#else
    try {
        throw;
    } catch (const std::exception& e) {
        return demangled(typeid(e).name());
    } catch (...) {
        return "unknown exception";
    }
#endif
}

// "0x00007ff6a1b2c3d4 mavu.exe+0x1c3d4": the module and offset are what a symbol lookup needs
// (addr2line -e mavu.exe with the image base added) once the module's address has changed.
std::string frame_text(void* frame) {
    char address[32];
    std::snprintf(address, sizeof address, "0x%016llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(frame)));
    std::string text = address;
    HMODULE module = nullptr;
    // The flags let any address inside a module find it, and leave its reference count alone, so
    // there is nothing to release. An address in no module is given bare.
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(frame), &module))
        return text;
    std::array<wchar_t, MAX_PATH> path{};
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    std::wstring_view name(path.data(), length);
    if (const auto last = name.find_last_of(L"\\/"); last != std::wstring_view::npos)
        name.remove_prefix(last + 1);
    char offset[32];
    // A module's handle is its load address: 0x7ff6a1b2c3d4 in a module loaded at 0x7ff6a1b10000
    // gives +0x1c3d4.
    std::snprintf(offset, sizeof offset, "+0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(frame) -
                                                  reinterpret_cast<std::uintptr_t>(module)));
    text += ' ';
    text += name.empty() ? std::string("?") : win::utf8_of(name);
    text += offset;
    return text;
}

}  // namespace

std::string describe_current_exception() {
    std::string text = current_type_name();
    try {
        throw;
    } catch (const std::exception& e) {
        text += ": ";
        text += e.what();
    } catch (...) {
    }
    std::array<void*, 32> frames{};
    // No frame is skipped, so the list begins in this function; at most 32 are kept.
    const USHORT count =
        CaptureStackBackTrace(0, static_cast<DWORD>(frames.size()), frames.data(), nullptr);
    if (count == 0) return text + "\nno stack";
    text += "\nStack where it was caught (innermost first):";
    for (USHORT i = 0; i < count; ++i) {
        text += "\n  ";
        text += frame_text(frames[i]);
    }
    return text;
}

}  // namespace mavu::platform
