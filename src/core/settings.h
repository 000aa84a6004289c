#pragma once
// Addresses of the outside services, kept in one place. The defaults serve a normal install;
// tests and deployments may point them elsewhere.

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
    /// The page the connectivity probe asks for; plain HTTP, it only has to answer quickly.
    std::string connection_url = "http://example.com/";
    /// The speed-test server: a LibreSpeed backend ("garbage.php", "empty.php" below it).
    std::string speed_test_server = "https://librespeed.org/backend";

    /// The support website's start page, opened from the tray.
    std::string support_page() const { return support_site + "/mavu/"; }
    /// Where the missing pictures can be downloaded.
    std::string no_required_files_page() const { return support_site + "/mavu/no-required-files/"; }
};

}  // namespace mavu
