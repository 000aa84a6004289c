// A stand-in program for the launching tests: writes the folder it runs in and each argument
// it was given (as the C runtime split its command line) to the file that MAVU_ECHO_FILE
// names, each as "<bytes>:<UTF-8 text>\n", then ends with the status MAVU_ECHO_STATUS gives.
// MAVU_ECHO_SLEEP_MS makes it wait first.

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

std::wstring variable(const wchar_t* name) {
    wchar_t value[4096];
    const DWORD length = GetEnvironmentVariableW(name, value, 4096);
    return length > 0 && length < 4096 ? std::wstring(value, length) : std::wstring();
}

std::string record(const std::wstring& text) {
    const int size = static_cast<int>(text.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), bytes, nullptr, nullptr);
    return std::to_string(utf8.size()) + ":" + utf8 + "\n";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (const std::wstring sleep = variable(L"MAVU_ECHO_SLEEP_MS"); !sleep.empty())
        Sleep(static_cast<DWORD>(std::wcstoul(sleep.c_str(), nullptr, 10)));
    wchar_t folder[MAX_PATH];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    std::string out = record(std::wstring(folder, length));
    for (int i = 1; i < argc; ++i) out += record(argv[i]);
    const std::wstring file = variable(L"MAVU_ECHO_FILE");
    if (!file.empty()) {
        const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(handle, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
        CloseHandle(handle);
    }
    return static_cast<int>(std::wcstol(variable(L"MAVU_ECHO_STATUS").c_str(), nullptr, 10));
}
