/*
 * Shows a notification by adding an icon to the notification area, raising a balloon on it,
 * sleeping for the duration and deleting the icon. The icons need a window to belong to, so the
 * constructor starts a thread that makes one and pumps its messages, and waits for the handle or
 * the failure through a promise. Each call to show builds its own icon data and shares only the
 * window, the id counter, the log, the clock and the notify call. The destructor closes the window
 * by message and joins the thread.
 */
#include "platform/win/notifier_win.h"

#include <future>
#include <memory>

#include "platform/win/system_error.h"
#include "platform/win/utf16.h"

namespace mavu::platform::win {
namespace {

constexpr const wchar_t* k_window_class = L"MavuNotificationOwner";
// The icons' callback message; the notifier asks for no answer from them.
constexpr UINT k_icon_message = WM_APP + 1;

// Shutdown runs through here: WM_CLOSE destroys the window, which sends WM_DESTROY, which posts
// the quit message that ends the loop in run_owner. Without that last step the destructor's join
// would wait forever.
LRESULT CALLBACK owner_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CLOSE) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

// Registers the owner class once per process; a second registration (a second notifier) is
// not an error.
void register_owner_class() {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = owner_procedure;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = k_window_class;
    if (!RegisterClassExW(&cls) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw_last_error("RegisterClassExW");
}

// The owner window's thread: makes the window, hands it over, and runs its messages until the
// window is destroyed.
void run_owner(std::promise<HWND>& made) {
    // The window must be made on this thread, because GetMessageW only sees messages of the
    // calling thread's windows.
    HWND window = nullptr;
    try {
        register_owner_class();
        window = CreateWindowExW(0, k_window_class, L"Mavu notifications", 0, 0, 0, 0, 0,
                                 HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!window) throw_last_error("CreateWindowExW");
    } catch (...) {
        // The constructor is blocked on the future, so a failure has to travel through the
        // promise; escaping the thread function it would end the process.
        made.set_exception(std::current_exception());
        return;
    }
    made.set_value(window);
    MSG message;
    // GetMessageW gives 0 for the quit message and -1 for an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// An icon loaded from a file must be destroyed, while the stock application icon is shared by the
// system and must not be; owned tells them apart.
struct IconHandle {
    HICON icon = nullptr;
    bool owned = false;
    ~IconHandle() {
        if (owned) DestroyIcon(icon);
    }
};

}  // namespace

void copy_field(wchar_t* field, std::size_t size, const std::wstring& text) {
    if (size == 0) return;
    // One unit is kept for the zero. With size 4, "abcdef" becomes "abc"; two letters and a
    // surrogate pair give length 3, which ends on the high half, so only the two letters stay.
    std::size_t length = std::min(text.size(), size - 1);
    // A high surrogate whose partner does not fit goes too.
    if (length > 0 && length < text.size() && text[length - 1] >= 0xD800 &&
        text[length - 1] <= 0xDBFF)
        --length;
    text.copy(field, length);
    field[length] = L'\0';
}

BalloonNotifier::BalloonNotifier(Logger& log, Clock& clock, NotifyIconCall notify)
    : m_log(log), m_clock(clock), m_notify(std::move(notify)) {
    std::promise<HWND> made;
    auto window = made.get_future();
    m_thread = std::thread([&made] { run_owner(made); });
    try {
        m_window = window.get();
    } catch (...) {
        // The destructor does not run for a constructor that throws, and destroying a thread not
        // yet joined would terminate the process.
        m_thread.join();
        throw;
    }
}

BalloonNotifier::~BalloonNotifier() {
    PostMessageW(m_window, WM_CLOSE, 0, 0);
    m_thread.join();
}

HICON BalloonNotifier::load_icon(const std::string& icon_path) {
    if (icon_path.empty()) return nullptr;
    const auto icon = static_cast<HICON>(LoadImageW(
        nullptr, utf16_of(icon_path).c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    if (!icon) {
        const SystemError why("LoadImageW", static_cast<long>(GetLastError()));
        m_log.warning("notification icon " + icon_path + " cannot be loaded (" + why.what() +
                      "); the default application icon is shown");
    }
    return icon;
}

void BalloonNotifier::show(const std::string& title, const std::string& message,
                           const std::string& icon_path, int seconds) {
    IconHandle icon;
    icon.icon = load_icon(icon_path);
    icon.owned = icon.icon != nullptr;
    if (!icon.icon) icon.icon = LoadIconW(nullptr, IDI_APPLICATION);

    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = m_window;
    // Window and id together name the icon in the later calls; the atomic counter keeps
    // simultaneous calls on different icons.
    data.uID = m_next_id++;
    // From version 4 on, the standard tooltip appears only when NIF_SHOWTIP asks for it.
    data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE | NIF_SHOWTIP;
    data.uCallbackMessage = k_icon_message;
    data.hIcon = icon.icon;
    const std::wstring wide_title = utf16_of(title);
    copy_field(data.szTip, std::size(data.szTip), wide_title);

    const bool added = m_notify(NIM_ADD, &data);
    if (added) {
        // The version can only be set on an icon that has already been added.
        data.uVersion = NOTIFYICON_VERSION_4;
        m_notify(NIM_SETVERSION, &data);
        data.uFlags = NIF_INFO;
        copy_field(data.szInfoTitle, std::size(data.szInfoTitle), wide_title);
        copy_field(data.szInfo, std::size(data.szInfo), utf16_of(message));
        data.dwInfoFlags = NIIF_USER | NIIF_LARGE_ICON;
        data.hBalloonIcon = icon.icon;
        if (!m_notify(NIM_MODIFY, &data))
            m_log.warning("notification \"" + title + "\": the balloon cannot be shown");
    } else {
        m_log.warning("notification \"" + title +
                      "\": there is no notification area to show it in");
    }
    // The icon has to outlive the wait, since deleting it takes the balloon away.
    m_clock.sleep(seconds);
    if (added) {
        data.uFlags = 0;
        m_notify(NIM_DELETE, &data);
    }
}

}  // namespace mavu::platform::win
