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
    /// Google News; its start page is opened as it is.
    std::string google_news = "https://news.google.com";
    /// Google Maps; "/maps/place/" or "/maps/dir/" and the place or route are appended.
    std::string google_maps = "https://www.google.com";
    /// YouTube Music; "/watch" and its query are appended.
    std::string youtube_music = "https://music.youtube.com";
    /// The popular-songs video (an 11-character YouTube video id).
    std::string top_songs_video_id = "kJQP7kiw5Fk";
    /// The music playlist ("PL" and 32 characters).
    std::string music_playlist_id = "PLFgquLnL59alCl_2TQvOiD5Vgm1hCaGSI";
    /// The social sites' hosts; their pages are appended as paths.
    std::string discord = "https://discord.com";
    std::string pinterest = "https://www.pinterest.com";
    std::string reddit = "https://www.reddit.com";
    std::string tiktok = "https://www.tiktok.com";
    std::string twitter = "https://twitter.com";
    std::string facebook = "https://www.facebook.com";
    std::string instagram = "https://www.instagram.com";
    std::string freelancehunt = "https://freelancehunt.com";
    /// Stack Overflow; its start page is the host alone.
    std::string stack_overflow = "https://stackoverflow.com";

    /// The support website's start page, opened from the tray.
    std::string support_page() const { return support_site + "/mavu/"; }
    /// Where the missing pictures can be downloaded.
    std::string no_required_files_page() const { return support_site + "/mavu/no-required-files/"; }
};

}  // namespace mavu
