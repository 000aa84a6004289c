/*
 * Turns key names, text, wheel notches and pointer distances into fake X11 events sent through the
 * XTEST extension. Names and characters become keysyms first; Impl then finds each keysym in a
 * cached copy of the server's keyboard map, lending a spare key code to a symbol the map lacks.
 * Key calls translate their input before taking the mutex, then reread the map, as the layout may
 * have changed since the last call. The mutex covers the connection, the map and the lending
 * records, so calls run one after another. keysym_for_character, glide and decode_utf8 keep no
 * state and serve the portal input too.
 */
#include "platform/linux/input_xtest.h"

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/linux/x11_display.h"

namespace mavu::linux_backend {
namespace {

using Clock = std::chrono::steady_clock;

// The program's key names and the X keys that stand for them.
struct NamedKey {
    std::string_view name;
    KeySym keysym;
};
// The program's names first; then keys only the desktop chords of desktop_keys.h use.
constexpr std::array<NamedKey, 30> k_named_keys = {{
    {"win", XK_Super_L},
    {"ctrl", XK_Control_L},
    {"alt", XK_Alt_L},
    {"shift", XK_Shift_L},
    {"enter", XK_Return},
    {"esc", XK_Escape},
    {"tab", XK_Tab},
    {"space", XK_space},
    {"backspace", XK_BackSpace},
    {"delete", XK_Delete},
    {"capslock", XK_Caps_Lock},
    {"home", XK_Home},
    {"end", XK_End},
    {"pg up", XK_Prior},
    {"pg dn", XK_Next},
    {"up", XK_Up},
    {"down", XK_Down},
    {"left", XK_Left},
    {"right", XK_Right},
    {"f4", XK_F4},
    {"printscreen", XK_Print},
    {"playpause", XF86XK_AudioPlay},
    {"nexttrack", XF86XK_AudioNext},
    {"prevtrack", XF86XK_AudioPrev},
    {"volumemute", XF86XK_AudioMute},
    {"+", XK_plus},
    {".", XK_period},
    {"f2", XK_F2},
    {"f12", XK_F12},
    {"insert", XK_Insert},
}};

// Pauses between injected events, so that programs that sample the keyboard state keep up.
constexpr auto k_key_pause = std::chrono::milliseconds(4);
constexpr auto k_chord_pause = std::chrono::milliseconds(10);
constexpr auto k_wheel_pause = std::chrono::milliseconds(10);
constexpr double k_glide_step_seconds = 0.01;
// A spare key code is given a new character only when its last use lies this far back, by
// which time the receiving program has read the events typed with the old one.
constexpr auto k_remap_settle = std::chrono::milliseconds(250);

// Where find met a keysym in the map; codes_of turns it into the codes to press.
struct Key {
    KeyCode code = 0;
    bool shifted = false;  // the keysym sits on the Shift level of its key
};

}  // namespace

unsigned long keysym_for_key(std::string_view name) {
    // Letters are computed because XK_a to XK_z are consecutive; only lower case matches, so "A"
    // ends as NoSymbol and hotkey throws.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return XK_a + static_cast<unsigned long>(name[0] - 'a');
    for (const auto& k : k_named_keys)
        if (k.name == name) return k.keysym;
    return NoSymbol;
}

unsigned long keysym_for_character(char32_t c) {
    if (c == U'\n' || c == U'\r') return XK_Return;
    if (c == U'\t') return XK_Tab;
    if (c < 0x20 || (c >= 0x7f && c < 0xa0)) return NoSymbol;
    // Latin-1 keysyms equal their code points, so é is 0xe9. Beyond them X adds 0x01000000: €
    // (U+20AC) becomes 0x010020ac. A map that carries € as EuroSign does not match that value, so
    // the character goes to a spare code.
    if (c <= 0xff) return c;
    return 0x01000000UL + c;
}

void glide(int dx, int dy, double seconds, const std::function<void(int, int)>& move) {
    // At least one step, so zero or negative seconds still make the whole move at once.
    const int steps = std::max(1, static_cast<int>(std::lround(seconds / k_glide_step_seconds)));
    const auto pause = std::chrono::duration<double>(std::max(0.0, seconds) / steps);
    int done_x = 0, done_y = 0;
    for (int step = 1; step <= steps; ++step) {
        // Each target is computed from the whole distance, so rounding never adds up and the last
        // step lands exactly on dx, dy. With dx = 7 and 5 steps the targets are 1, 2, 4, 5, 7 and
        // the moves 1, 1, 2, 1, 2. The long long keeps dx * step from overflowing.
        const int to_x = static_cast<int>(static_cast<long long>(dx) * step / steps);
        const int to_y = static_cast<int>(static_cast<long long>(dy) * step / steps);
        move(to_x - done_x, to_y - done_y);
        done_x = to_x;
        done_y = to_y;
        if (step < steps) std::this_thread::sleep_for(pause);
    }
}

// Never fails: a byte that starts no valid sequence becomes U+FFFD and decoding resumes at the
// next byte. A text cut off after the first two bytes of € (e2 82) gives two U+FFFD.
std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra;
        char32_t c;
        // The lead byte gives the length and the top bits. c0 and c1 could only start overlong
        // forms, and f5 upwards only values above U+10FFFF, so they fall through to the
        // replacement.
        if (lead < 0x80) {
            extra = 0;
            c = lead;
        } else if (lead >= 0xc2 && lead < 0xe0) {
            extra = 1;
            c = lead & 0x1f;
        } else if (lead >= 0xe0 && lead < 0xf0) {
            extra = 2;
            c = lead & 0x0f;
        } else if (lead >= 0xf0 && lead < 0xf5) {
            extra = 3;
            c = lead & 0x07;
        } else {
            out += U'\ufffd';
            ++i;
            continue;
        }
        // i + extra is the index of the last byte needed; the check keeps the loop inside the
        // text.
        bool ok = i + extra < text.size();
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xc0) == 0x80;
            // Each continuation byte adds six bits: for e2 82 ac, c goes from 0x02 to 0x82 to
            // 0x20ac.
            c = (c << 6) | (next & 0x3f);
        }
        const bool overlong = (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000);
        if (!ok || overlong || c > 0x10ffff || (c >= 0xd800 && c < 0xe000)) {
            out += U'\ufffd';
            ++i;
            continue;
        }
        out += c;
        i += extra + 1;
    }
    return out;
}

// Everything tied to one X connection. Apart from construction and destruction, its methods expect
// the caller to hold the mutex, and lookups see the map only as read_map last left it.
struct XTestInput::Impl {
    X11Connection x;
    std::mutex mutex;
    // The key code range includes both ends. per_code is the width of a map row: the symbols of a
    // code start at (code - min_code) * per_code.
    int min_code = 0, max_code = 0, per_code = 0;
    std::vector<KeySym> map;         // the keyboard map as last read
    std::vector<KeyCode> spares;     // codes without any symbol at start
    std::map<KeyCode, KeySym> lent;  // spare codes carrying a symbol of ours
    // The last event sent on each lent code. A code lent but not yet used reads as the clock's
    // epoch and so sorts as the oldest.
    std::map<KeyCode, Clock::time_point> used;

    explicit Impl(const std::string& name) : x(name) {
        int event, error, major, minor;
        if (!XTestQueryExtension(x.display(), &event, &error, &major, &minor))
            throw std::runtime_error("the X display has no XTEST extension");
        XDisplayKeycodes(x.display(), &min_code, &max_code);
        read_map();
        // Collected before anything is lent, since a lent code is no longer empty. The counter is
        // an int because a KeyCode would wrap at 255 and the loop would not end.
        for (int code = min_code; code <= max_code; ++code)
            if (symbols_of(code).empty()) spares.push_back(static_cast<KeyCode>(code));
    }

    // The keyboard map belongs to the server and outlives this connection, so lent codes are
    // emptied again, which is how they were found.
    ~Impl() {
        if (lent.empty()) return;
        std::vector<KeySym> none(static_cast<std::size_t>(per_code), NoSymbol);
        for (const auto& [code, sym] : lent)
            XChangeKeyboardMapping(x.display(), code, per_code, none.data(), 1);
        x.sync_ignoring_errors();
    }

    // Also refreshes per_code, so row offsets must not be kept across a call.
    void read_map() {
        const int count = max_code - min_code + 1;
        KeySym* syms =
            XGetKeyboardMapping(x.display(), static_cast<KeyCode>(min_code), count, &per_code);
        map.assign(syms, syms + static_cast<std::size_t>(count) * per_code);
        XFree(syms);
    }

    std::vector<KeySym> symbols_of(int code) const {
        std::vector<KeySym> out;
        const auto base = static_cast<std::size_t>(code - min_code) * per_code;
        for (int i = 0; i < per_code; ++i)
            if (map[base + i] != NoSymbol) out.push_back(map[base + i]);
        return out;
    }

    // The key that gives sym on the first group, without or with Shift.
    std::optional<Key> find(KeySym sym) const {
        // Level is the outer loop so that a key giving the symbol without Shift wins over one
        // needing it, whatever their codes. The bound of 2 stays on the first group, and per_code
        // limits it on narrower maps.
        for (int level = 0; level < std::min(per_code, 2); ++level)
            for (int code = min_code; code <= max_code; ++code)
                if (map[static_cast<std::size_t>(code - min_code) * per_code + level] == sym)
                    return Key{static_cast<KeyCode>(code), level == 1};
        return std::nullopt;
    }

    bool is_lent(KeySym sym) const {
        return std::any_of(lent.begin(), lent.end(),
                           [&](const auto& e) { return e.second == sym; });
    }

    // Symbols that need a spare code: missing from the map, or there only because we lent it.
    bool needs_spare(KeySym sym) const { return !find(sym) || is_lent(sym); }

    // Puts the missing symbols on spare codes, sparing the codes that carry keep.
    void lend(const std::set<KeySym>& missing, const std::set<KeySym>& keep) {
        // Codes never lent come first, then lent ones from the longest unused, so that the wait
        // below is rarely needed.
        std::vector<KeyCode> free;
        for (KeyCode code : spares)
            if (!lent.count(code)) free.push_back(code);
        std::vector<KeyCode> reusable;
        for (const auto& [code, sym] : lent)
            if (!keep.count(sym)) reusable.push_back(code);
        std::sort(reusable.begin(), reusable.end(),
                  [&](KeyCode a, KeyCode b) { return used[a] < used[b]; });
        free.insert(free.end(), reusable.begin(), reusable.end());

        std::vector<KeySym> row(static_cast<std::size_t>(per_code), NoSymbol);
        auto next = free.begin();
        for (KeySym sym : missing) {
            // Not checked for the end here: provide has compared the symbols with the spares. With
            // 5 spares and 2 kept, 3 are left for missing symbols.
            const KeyCode code = *next++;
            // A code used 100 ms ago waits another 150 ms; a code never lent does not wait.
            if (lent.count(code)) std::this_thread::sleep_until(used[code] + k_remap_settle);
            row[0] = sym;
            // With the second column empty, X derives a lower and upper case pair from a letter,
            // and a lent capital would come out small. Filling both gives the same symbol with or
            // without Shift.
            if (per_code > 1) row[1] = sym;
            XChangeKeyboardMapping(x.display(), code, per_code, row.data(), 1);
            lent[code] = sym;
        }
        // The records in lent are already made, so the destructor clears these codes even if this
        // throws. The map is reread afterwards because find looks only at the cached copy.
        x.sync_or_throw("cannot change the keyboard map");
        read_map();
    }

    // Makes sure every symbol has a key, lending spare codes for the missing ones.
    void provide(const std::vector<KeySym>& syms) {
        // keep holds symbols of this batch lent earlier: without it, lending ю could take the code
        // of a ж typed in the same batch.
        std::set<KeySym> missing, keep;
        for (KeySym sym : syms) {
            if (!find(sym))
                missing.insert(sym);
            else if (is_lent(sym))
                keep.insert(sym);
        }
        if (missing.empty()) return;
        if (missing.size() + keep.size() > spares.size())
            throw std::runtime_error("the keyboard map has too few spare key codes");
        lend(missing, keep);
    }

    Key key(KeySym sym) const {
        auto k = find(sym);
        if (!k) throw std::runtime_error("no key for keysym " + std::to_string(sym));
        return *k;
    }

    void send(KeyCode code, bool down) {
        XTestFakeKeyEvent(x.display(), code, down ? True : False, CurrentTime);
        // Flushed at once, so that the caller's pause falls between events on the server and not
        // between entries in Xlib's buffer.
        XFlush(x.display());
        if (lent.count(code)) used[code] = Clock::now();
    }

    // The codes one key stands for: Shift first for a key on the Shift level.
    std::vector<KeyCode> codes_of(KeySym sym) {
        const Key k = key(sym);
        if (!k.shifted) return {k.code};
        return {key(XK_Shift_L).code, k.code};
    }

    void chord(const std::vector<KeySym>& syms) {
        std::vector<KeySym> all = syms;
        // Shift is only made available here, for symbols on the Shift level; it is not pressed
        // unless codes_of asks for it.
        all.push_back(XK_Shift_L);
        provide(all);
        // All codes are looked up before the first press, so a missing key throws while nothing is
        // held down.
        std::vector<KeyCode> codes;
        for (KeySym sym : syms)
            for (KeyCode c : codes_of(sym)) codes.push_back(c);
        for (KeyCode c : codes) {
            send(c, true);
            std::this_thread::sleep_for(k_chord_pause);
        }
        // Released in reverse, so modifiers outlast the key they modify. On a US layout ctrl and +
        // press Control, Shift and the = key, then release =, Shift and Control.
        for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
            send(*it, false);
            if (it + 1 != codes.rend()) std::this_thread::sleep_for(k_chord_pause);
        }
        x.sync_or_throw("cannot inject the keys");
    }

    // The longest stretch from start whose symbols fit on the spare codes together.
    std::size_t stretch_end(const std::vector<KeySym>& syms, std::size_t start) const {
        std::set<KeySym> borrowed;
        std::size_t end = start;
        for (; end < syms.size(); ++end) {
            // Symbols the layout has, and repeats, take no further code. With 2 spares and the
            // text "aжюжя" on a US layout, the stretch ends before я, at index 4.
            if (!needs_spare(syms[end]) || borrowed.count(syms[end])) continue;
            if (borrowed.size() == spares.size()) break;
            borrowed.insert(syms[end]);
        }
        return end;
    }

    void type(const std::vector<KeySym>& syms) {
        provide({XK_Shift_L});
        for (std::size_t start = 0; start < syms.size();) {
            const std::size_t end = stretch_end(syms, start);
            // Happens only with no spare codes at all; without the throw, start would never
            // advance.
            if (end == start) throw std::runtime_error("the keyboard map has no spare key codes");
            provide(
                {syms.begin() + static_cast<long>(start), syms.begin() + static_cast<long>(end)});
            for (std::size_t i = start; i < end; ++i) {
                const auto codes = codes_of(syms[i]);
                for (KeyCode c : codes) send(c, true);
                for (auto it = codes.rbegin(); it != codes.rend(); ++it) send(*it, false);
                std::this_thread::sleep_for(k_key_pause);
            }
            start = end;
        }
        x.sync_or_throw("cannot type the text");
    }
};

XTestInput::XTestInput(const std::string& display_name)
    : m_impl(std::make_unique<Impl>(display_name)) {}

XTestInput::~XTestInput() = default;

void XTestInput::press(const std::string& key) {
    hotkey({key});
}

void XTestInput::hotkey(const std::vector<std::string>& keys) {
    std::vector<KeySym> syms;
    for (const auto& name : keys) {
        const KeySym sym = keysym_for_key(name);
        // Thrown before the lock and before any event, so one unknown name sends nothing of the
        // chord.
        if (sym == NoSymbol) throw std::runtime_error("no key named '" + name + "'");
        syms.push_back(sym);
    }
    std::lock_guard lock(m_impl->mutex);
    m_impl->read_map();
    m_impl->chord(syms);
}

void XTestInput::type(const std::string& text) {
    std::vector<KeySym> syms;
    const std::u32string chars = decode_utf8(text);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        // A Windows line end is one line break.
        if (chars[i] == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n') continue;
        // Control characters without a key are dropped silently; "a\r\nb" gives three keysyms: a,
        // Return, b.
        if (const KeySym sym = keysym_for_character(chars[i]); sym != NoSymbol) syms.push_back(sym);
    }
    std::lock_guard lock(m_impl->mutex);
    m_impl->read_map();
    m_impl->type(syms);
}

void XTestInput::scroll(int notches) {
    // X reports wheel turns as clicks of button 4 (up) and 5 (down). For 0 notches the loop does
    // not run.
    const unsigned button = notches > 0 ? 4 : 5;
    std::lock_guard lock(m_impl->mutex);
    Display* d = m_impl->x.display();
    for (int i = 0; i < std::abs(notches); ++i) {
        XTestFakeButtonEvent(d, button, True, CurrentTime);
        XTestFakeButtonEvent(d, button, False, CurrentTime);
        XFlush(d);
        std::this_thread::sleep_for(k_wheel_pause);
    }
    m_impl->x.sync_or_throw("cannot turn the mouse wheel");
}

void XTestInput::move(int dx, int dy, double seconds) {
    // Held for the whole glide, so a 2 second move makes other calls wait that long.
    std::lock_guard lock(m_impl->mutex);
    Display* d = m_impl->x.display();
    glide(dx, dy, seconds, [d](int step_x, int step_y) {
        XTestFakeRelativeMotionEvent(d, step_x, step_y, CurrentTime);
        // Without the flush, steps could gather in Xlib's buffer and reach the server as one jump.
        XFlush(d);
    });
    m_impl->x.sync_or_throw("cannot move the pointer");
}

}  // namespace mavu::linux_backend
