// A helper of the end-to-end test: prints, in UTF-8, the text of the first edit control of the
// top-level window whose title contains the argument (Notepad's page), and ends with status 0;
// status 1 while there is no such window, 2 when it has no edit control.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
    const wchar_t* part;
    HWND found = nullptr;
};

BOOL CALLBACK visit(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<Search*>(context);
    wchar_t title[512] = {};
    GetWindowTextW(window, title, 512);
    if (std::wstring(title).find(search.part) == std::wstring::npos) return TRUE;
    search.found = window;
    return FALSE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 3;
    Search search{argv[1]};
    EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return 1;
    HWND edit = FindWindowExW(search.found, nullptr, L"Edit", nullptr);
    if (!edit) return 2;
    const auto length = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied =
        SendMessageW(edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    const int size = static_cast<int>(text.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), bytes, nullptr, nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    return 0;
}
