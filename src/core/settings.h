#pragma once
// Addresses of the outside services, keys and choices, kept in one place. The defaults serve a
// normal install; the user's settings file (core/settings_file.h) changes any of them, each
// through one row of the table in core/settings_file.cpp.

#include <string>

#include "core/speech.h"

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
    /// The IP-geolocation service; the record is asked for at this host + "/json".
    std::string geolocation_host = "https://ipinfo.io";
    /// YouTube; "/results?search_query=" and the text are appended.
    std::string youtube = "https://www.youtube.com";
    /// YouTube Kids; "/results?search_query=" and the text are appended.
    std::string youtube_kids = "https://www.youtubekids.com";
    /// Google Classroom; its page "/" is opened.
    std::string google_classroom = "https://classroom.google.com";
    /// The children's story site; the fairy-tale page's path is appended.
    std::string story_site = "https://www.storynory.com";
    /// The maker's web site; "/features" is appended.
    std::string maker_site = "https://mavu.app";
    /// The online translator opened by "open translator", as a whole address.
    std::string translator_site = "https://www.deepl.com/translator";
    /// Google Translate; its page "/" is opened.
    std::string google_translate = "https://translate.google.com";
    /// Bing Translator; its page "/Translator" is opened.
    std::string bing_translator = "https://www.bing.com";

    /// The translation service (LibreTranslate's interface); "/translate" is appended.
    std::string translation_host = "https://libretranslate.com";
    /// Key of the translation service, sent with each request when not empty; never logged.
    std::string translation_api_key;
    /// Wikipedia in English; its search API and page summaries are asked for here.
    std::string wikipedia_host = "https://en.wikipedia.org";
    /// The voice token translations into Russian and Ukrainian are spoken with.
    std::string russian_voice = k_russian_voice;
    /// The page the connectivity probe asks for; plain HTTP, it only has to answer quickly.
    std::string connection_url = "http://example.com";
    /// The speed-test server: a LibreSpeed backend ("garbage.php", "empty.php" below it).
    std::string speed_test_server = "https://librespeed.org/backend";

    /// Where phrases come from: "offline" (the microphone and pocketsphinx on this machine),
    /// "online" (the microphone and a transcription service) or "typed" (lines on standard
    /// input). `--console` reads typed lines unless a recogniser is named on its command line.
    std::string recogniser = "offline";
    /// "default": the offline recogniser loads the user's voice profile when there is one
    /// (`mavu --train-voice`); "none": it listens with the general model alone.
    std::string voice_profile = "default";
    /// The transcription service of the online recogniser (an OpenAI-compatible
    /// "/v1/audio/transcriptions" endpoint is appended).
    std::string transcription_host = "https://api.openai.com";
    /// The model the transcription service is asked to use.
    std::string transcription_model = "whisper-1";
    /// The transcription service's API key; never logged.
    std::string transcription_key;

    /// The support website's start page, opened from the tray.
    std::string support_page() const { return support_site + "/mavu/"; }
    /// Where the missing pictures can be downloaded.
    std::string no_required_files_page() const { return support_site + "/mavu/no-required-files/"; }
};

}  // namespace mavu
