#pragma once
// Addresses of the outside services, keys and choices, kept in one place. The defaults serve a
// normal install; the user's settings file (core/settings_file.h) changes any of them, each
// through one row of the table in core/settings_file.cpp.

#include <string>

namespace mavu {

/// The program's title: its window, its tray tooltip, the head of its notifications, and what
/// the window search looks for.
inline constexpr const char* k_app_title = "Mavu - Dozev Zavar Zavodedir";

struct Settings {
    /// The support website; pages are appended as paths ("/mavu/no-required-files/").
    std::string support_site = "https://mavu.app";
    /// Google web search; "/search?q=" and the text are appended.
    std::string google_search = "https://www.google.com";
    /// The IP-geolocation service; the record is asked for at this host + "/json".
    std::string geolocation_host = "https://ipinfo.io";

    /// The support website's start page, opened from the tray.
    std::string support_page() const { return support_site + "/mavu/"; }
    /// Where the missing pictures can be downloaded.
    std::string no_required_files_page() const { return support_site + "/mavu/no-required-files/"; }
};

}  // namespace mavu
