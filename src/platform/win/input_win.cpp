#include "platform/win/input_win.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "platform/win/system_error.h"
#include "platform/win/utf16.h"

namespace mavu::platform::win {
namespace {

struct NamedKey {
    std::string_view name;
    WORD key;
};
// The program's names; then the keys the page and window chords also use.
constexpr std::array<NamedKey, 30> k_named_keys = {{
    {"win", VK_LWIN},
    {"ctrl", VK_CONTROL},
    {"alt", VK_MENU},
    {"shift", VK_SHIFT},
    {"enter", VK_RETURN},
    {"esc", VK_ESCAPE},
    {"tab", VK_TAB},
    {"space", VK_SPACE},
    {"backspace", VK_BACK},
    {"delete", VK_DELETE},
    {"capslock", VK_CAPITAL},
    {"home", VK_HOME},
    {"end", VK_END},
    {"pg up", VK_PRIOR},
    {"pg dn", VK_NEXT},
    {"up", VK_UP},
    {"down", VK_DOWN},
    {"left", VK_LEFT},
    {"right", VK_RIGHT},
    {"f4", VK_F4},
    {"printscreen", VK_SNAPSHOT},
    {"playpause", VK_MEDIA_PLAY_PAUSE},
    {"nexttrack", VK_MEDIA_NEXT_TRACK},
    {"prevtrack", VK_MEDIA_PREV_TRACK},
    {"volumemute", VK_VOLUME_MUTE},
    {"+", VK_OEM_PLUS},
    {".", VK_OEM_PERIOD},
    {"f2", VK_F2},
    {"f12", VK_F12},
    {"insert", VK_INSERT},
}};

// Keys of the extended block: without the flag the system reads the arrows and the editing
// block as the number pad's keys.
bool is_extended(WORD key) {
    switch (key) {
        case VK_LWIN:
        case VK_DELETE:
        case VK_INSERT:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_UP:
        case VK_DOWN:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_SNAPSHOT:
        case VK_MEDIA_PLAY_PAUSE:
        case VK_MEDIA_NEXT_TRACK:
        case VK_MEDIA_PREV_TRACK:
        case VK_VOLUME_MUTE:
            return true;
        default:
            return false;
    }
}

INPUT key_event(WORD key, bool down) {
    INPUT event{};
    event.type = INPUT_KEYBOARD;
    event.ki.wVk = key;
    event.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    event.ki.dwFlags =
        (is_extended(key) ? KEYEVENTF_EXTENDEDKEY : 0) | (down ? 0 : KEYEVENTF_KEYUP);
    return event;
}

void add_press(std::vector<INPUT>& events, WORD key) {
    events.push_back(key_event(key, true));
    events.push_back(key_event(key, false));
}

void add_unicode(std::vector<INPUT>& events, wchar_t unit) {
    for (const bool down : {true, false}) {
        INPUT event{};
        event.type = INPUT_KEYBOARD;
        event.ki.wScan = static_cast<WORD>(unit);
        event.ki.dwFlags = KEYEVENTF_UNICODE | (down ? 0 : KEYEVENTF_KEYUP);
        events.push_back(event);
    }
}

// Pauses between the keys of a chord and between wheel notches, so that programs that sample
// the keyboard state or smooth the wheel keep up.
constexpr auto k_chord_pause = std::chrono::milliseconds(10);
constexpr auto k_wheel_pause = std::chrono::milliseconds(10);
constexpr double k_glide_step_seconds = 0.01;

}  // namespace

void SendInputInput::send(const INPUT* events, std::size_t count, const char* what) {
    if (count == 0) return;
    const UINT sent = m_send(static_cast<UINT>(count), const_cast<INPUT*>(events),
                             static_cast<int>(sizeof(INPUT)));
    // The system inserts all of the events or none (another desktop has the input, or a
    // program of higher integrity has the focus).
    if (sent != count) throw_last_error(std::string("SendInput (") + what + ")");
}

void SendInputInput::send_paced(const std::vector<INPUT>& events, std::chrono::milliseconds pause,
                                const char* what) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        send(&events[i], 1, what);
        if (i + 1 < events.size()) std::this_thread::sleep_for(pause);
    }
}

WORD virtual_key_for(std::string_view name) {
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= 'a' && c <= 'z') return static_cast<WORD>('A' + (c - 'a'));
        if (c >= 'A' && c <= 'Z') return static_cast<WORD>(c);
    }
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& k : k_named_keys)
        if (k.name == lower) return k.key;
    return 0;
}

std::vector<INPUT> chord_events(const std::vector<std::string>& keys) {
    std::vector<WORD> codes;
    for (const auto& name : keys) {
        const WORD key = virtual_key_for(name);
        if (key == 0) throw std::runtime_error("no key named '" + name + "'");
        codes.push_back(key);
    }
    std::vector<INPUT> events;
    for (const WORD key : codes) events.push_back(key_event(key, true));
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        events.push_back(key_event(*it, false));
    return events;
}

std::vector<INPUT> text_events(std::string_view text) {
    const std::wstring units = utf16_of(text);
    std::vector<INPUT> events;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const wchar_t unit = units[i];
        if (unit == L'\r' && i + 1 < units.size() && units[i + 1] == L'\n') continue;
        if (unit == L'\n' || unit == L'\r')
            add_press(events, VK_RETURN);
        else if (unit == L'\t')
            add_press(events, VK_TAB);
        else if (unit < 0x20 || unit == 0x7F)
            continue;
        else
            add_unicode(events, unit);
    }
    return events;
}

std::vector<INPUT> wheel_events(int notches) {
    std::vector<INPUT> events;
    for (int i = 0; i < std::abs(notches); ++i) {
        INPUT event{};
        event.type = INPUT_MOUSE;
        event.mi.dwFlags = MOUSEEVENTF_WHEEL;
        event.mi.mouseData = static_cast<DWORD>(notches > 0 ? WHEEL_DELTA : -WHEEL_DELTA);
        events.push_back(event);
    }
    return events;
}

void SendInputInput::press(const std::string& key) {
    hotkey({key});
}

void SendInputInput::hotkey(const std::vector<std::string>& keys) {
    const auto events = chord_events(keys);
    std::lock_guard lock(m_mutex);
    std::size_t sent = 0;
    try {
        for (; sent < events.size(); ++sent) {
            if (sent > 0) std::this_thread::sleep_for(k_chord_pause);
            send(&events[sent], 1, "keys");
        }
    } catch (...) {
        // A key left down would change every later key press: the keys that went down are let
        // up again, as far as the system takes them, before the failure is reported.
        for (std::size_t i = sent; i-- > 0;) {
            if (events[i].ki.dwFlags & KEYEVENTF_KEYUP) continue;
            bool released = false;
            for (std::size_t j = i + 1; j < sent; ++j)
                released |= events[j].ki.wVk == events[i].ki.wVk;
            if (released) continue;
            INPUT up = events[i];
            up.ki.dwFlags |= KEYEVENTF_KEYUP;
            m_send(1, &up, static_cast<int>(sizeof(INPUT)));
        }
        throw;
    }
}

void SendInputInput::type(const std::string& text) {
    const auto events = text_events(text);
    std::lock_guard lock(m_mutex);
    send(events.data(), events.size(), "text");
}

void SendInputInput::scroll(int notches) {
    const auto events = wheel_events(notches);
    std::lock_guard lock(m_mutex);
    send_paced(events, k_wheel_pause, "mouse wheel");
}

void SendInputInput::move(int dx, int dy, double seconds) {
    const int steps = std::max(1, static_cast<int>(std::lround(seconds / k_glide_step_seconds)));
    const auto pause = std::chrono::duration<double>(std::max(0.0, seconds) / steps);
    std::lock_guard lock(m_mutex);
    POINT start{};
    if (!GetCursorPos(&start)) throw_last_error("GetCursorPos");
    // Absolute positions are given on a 0..65535 grid over the whole virtual screen, its ends
    // on the first and the last pixel. Rounding up lands within a pixel's first grid step, so
    // the system reads the same pixel back whether it rounds or cuts.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = std::max(2, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    const int height = std::max(2, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    const auto grid = [](long long offset, int size) {
        offset = std::clamp<long long>(offset, 0, size - 1);
        return static_cast<LONG>((offset * 65535 + (size - 2)) / (size - 1));
    };
    for (int step = 1; step <= steps; ++step) {
        const long long x = start.x + static_cast<long long>(dx) * step / steps;
        const long long y = start.y + static_cast<long long>(dy) * step / steps;
        INPUT event{};
        event.type = INPUT_MOUSE;
        event.mi.dx = grid(x - left, width);
        event.mi.dy = grid(y - top, height);
        event.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
        send(&event, 1, "pointer");
        if (step < steps) std::this_thread::sleep_for(pause);
    }
}

}  // namespace mavu::platform::win
