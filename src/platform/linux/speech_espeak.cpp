#include "platform/linux/speech_espeak.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <exception>
#include <mutex>
#include <stdexcept>

#include "platform/linux/pulse_playback.h"
#include "platform/speech_engine.h"

namespace mavu::linux_backend {
namespace {

struct VoiceRow {
    const char* token;
    const char* voice;
};

// The program's voices: an American English female voice and a Russian one.
constexpr VoiceRow k_voices[] = {
    {platform::k_english_voice, "en-us+f3"},
    {platform::k_russian_voice, "ru"},
};

// Length of the pieces espeak-ng hands over while synthesising: short pieces reach the server
// sooner after a text is given.
constexpr int k_piece_ms = 50;
// How far the server buffers ahead of what is heard.
constexpr double k_buffer_seconds = 0.2;

// The text being spoken now, for the synthesis callback (espeak-ng has no per-call context in
// synchronous mode that survives every callback).
struct SpeakJob {
    PulsePlayback& playback;
    const std::function<void()>& audio_started;
    bool started = false;
    std::size_t samples = 0;
    std::exception_ptr error;
};

// espeak-ng is one engine per process: everything that touches it holds this lock.
std::mutex g_lock;
int g_sample_rate = 0;
std::string g_loaded_voice;
SpeakJob* g_job = nullptr;

int on_samples(short* samples, int count, espeak_EVENT*) {
    if (!g_job || !samples || count <= 0) return 0;
    // No exception may cross espeak-ng's C frames: keep it for speak to throw.
    try {
        g_job->playback.write(samples, static_cast<std::size_t>(count));
        g_job->samples += static_cast<std::size_t>(count);
        if (!g_job->started) {
            g_job->started = true;
            if (g_job->audio_started) g_job->audio_started();
        }
    } catch (...) {
        g_job->error = std::current_exception();
        return 1;
    }
    return 0;
}

// Call with g_lock held.
void initialise_engine() {
    if (g_sample_rate > 0) return;
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, k_piece_ms, nullptr,
                                       espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0)
        throw std::runtime_error("espeak-ng cannot be loaded (is espeak-ng-data there?)");
    espeak_SetSynthCallback(on_samples);
    g_sample_rate = rate;
}

// Call with g_lock held.
void load_voice(const std::string& voice) {
    if (voice == g_loaded_voice) return;
    if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) {
        g_loaded_voice.clear();
        throw std::runtime_error("espeak-ng has no voice " + voice);
    }
    g_loaded_voice = voice;
}

}  // namespace

const char* espeak_voice_for(const std::string& token) {
    for (const auto& row : k_voices)
        if (token == row.token) return row.voice;
    return nullptr;
}

EspeakSpeechEngine::EspeakSpeechEngine() : m_voice(espeak_voice_for(platform::k_english_voice)) {
    std::lock_guard lock(g_lock);
    initialise_engine();
    load_voice(m_voice);
}

void EspeakSpeechEngine::set_voice(const std::string& token) {
    const char* voice = espeak_voice_for(token);
    if (!voice) throw std::invalid_argument("No espeak-ng voice for the voice token " + token);
    std::lock_guard lock(g_lock);
    load_voice(voice);
    m_voice = voice;
}

void EspeakSpeechEngine::set_rate(int words_per_minute) {
    std::lock_guard lock(g_lock);
    m_rate = words_per_minute;
}

int EspeakSpeechEngine::rate() const {
    std::lock_guard lock(g_lock);
    return m_rate;
}

void EspeakSpeechEngine::set_volume(int volume) {
    std::lock_guard lock(g_lock);
    m_volume = volume;
}

void EspeakSpeechEngine::set_audio_started_hook(std::function<void()> hook) {
    std::lock_guard lock(g_lock);
    m_audio_started = std::move(hook);
}

void EspeakSpeechEngine::speak(const std::string& text) {
    std::lock_guard lock(g_lock);
    load_voice(m_voice);
    // Loading a voice resets rate and volume, and another instance may have changed them.
    espeak_SetParameter(espeakRATE, std::clamp(m_rate, espeakRATE_MINIMUM, espeakRATE_MAXIMUM), 0);
    espeak_SetParameter(espeakVOLUME, std::clamp(m_volume, 0, 100), 0);

    PulsePlayback playback("Speech", static_cast<unsigned>(g_sample_rate), 1, k_buffer_seconds);
    SpeakJob job{playback, m_audio_started, false, 0, nullptr};
    g_job = &job;
    const espeak_ERROR result = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, nullptr);
    g_job = nullptr;
    if (job.error) std::rethrow_exception(job.error);
    if (result != EE_OK) throw std::runtime_error("espeak-ng could not speak the text");
    m_last_audio_seconds = static_cast<double>(job.samples) / g_sample_rate;
    playback.drain();
}

double EspeakSpeechEngine::last_audio_seconds() const {
    std::lock_guard lock(g_lock);
    return m_last_audio_seconds;
}

}  // namespace mavu::linux_backend
