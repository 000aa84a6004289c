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

    /// Where phrases come from: "offline" (the microphone and pocketsphinx on this machine),
    /// "online" (the microphone and a transcription service) or "typed" (lines on standard
    /// input).
    std::string recogniser = "offline";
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
