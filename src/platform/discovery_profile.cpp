/*
 * Holds the constant tables that tell the discovery scan which Windows files count as films, music
 * or applications, gathered into one profile that is handed out by reference.
 */
#include <array>

#include "platform/desktop.h"

namespace mavu::platform {
namespace {

using namespace std::string_view_literals;

// Both spellings are needed, since a path starting with "/WINDOWS" does not start with "/Windows".
constexpr std::array k_film_prefixes = {"/$Recycle.Bin"sv, "/WINDOWS"sv, "/Windows"sv};
constexpr std::array k_music_prefixes = {"/$Recycle.Bin"sv, "/Program Files (x86)"sv};
constexpr std::array k_music_parts = {"AppData"sv};

// The size is written out: a row more than 24 does not compile, and too large a size would leave
// rows with empty names.
constexpr std::array<SlotName, 24> k_slots = {{
    {"Telegram Desktop.lnk", "", "telegram"},
    {"Telegram.exe", "", "telegram"},
    {"Viber.lnk", "", "viber"},
    {"Viber.exe", "", "viber"},
    {"chrome.exe", "", "chrome"},
    {"sublime_text.exe", "", "sublime"},
    {"Photoshop.exe", "", "photoshop"},
    {"Skype.exe", "", "skype"},
    {"utweb.exe", "", "torrent_web"},
    {"utorrent.exe", "", "torrent"},
    {"TeamViewer.exe", "", "teamviewer"},
    {"obs64.exe", "", "obsstudio"},
    {"msedge.exe", "", "microsoft_edge"},
    {"Calendar.lnk", "", "calendar"},
    {"Zoom.lnk", "", "zoom"},
    {"designer.exe", "", "qt_designer"},
    {"vlc.exe", "", "vlc"},
    {"kdenlive.exe", "", "kdenlive"},
    {"illustrator.exe", "", "illustrator"},
    {"Binance.exe", "", "binance"},
    {"firefox.exe", "Browser", "tor_browser"},
    {"firefox.exe", "Tor Browser", "tor_browser"},
    {"firefox.exe", "Firefox Developer Edition", "firefox_developer"},
    {"firefox.exe", "Mozilla Firefox", "firefox"},
}};

// Films have no excluded parts, so an .mkv under AppData can be recorded while an .mp3 there is
// not.
constexpr DiscoveryProfile k_windows{'\\',   ".mkv",           k_film_prefixes, {},
                                     ".mp3", k_music_prefixes, k_music_parts,   k_slots};

}  // namespace

const DiscoveryProfile& windows_discovery_profile() {
    return k_windows;
}

}  // namespace mavu::platform
