#pragma once
// Spoken and typed output. Every spoken reply goes through mavu_say, which turns every other
// application down around the speech and raises the master volume while it lasts.

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "winv/winv.h"

namespace mavu {

// The voices are the speech engine's vocabulary; the core names them as its own.
using platform::k_english_voice;
using platform::k_russian_voice;
inline constexpr int k_normal_rate = 215;
inline constexpr int k_engine_volume = 300;

/// Settings for one reply; the normal ones are put back right after it.
struct Tone {
    int rate = k_normal_rate;
    const char* voice = k_english_voice;
};

class Speech {
  public:
    /// sessions: the audio sessions taken once at start-up; they are never refreshed.
    Speech(platform::Platform& os, winv::Volume& volume,
           std::vector<platform::AudioSession> sessions);

    /// Voice, rate 215, volume 300.
    void configure();
    /// Speaks the text with ducking and returns when it has been spoken and the ramp is done.
    /// Never throws: a failure inside the sequence is logged and "Error in speech module" is
    /// spoken instead. Callable from any thread; one call's sequence never interleaves with
    /// another's.
    void mavu_say(const std::string& text);
    /// The same with another rate or voice for this reply only.
    void mavu_say(const std::string& text, Tone tone);
    /// Switches the engine to the voice until it is switched again; for a caller that speaks
    /// several replies, or shows text, between the switch and the switch back. Throws when the
    /// voice cannot be selected, so the caller's own failure path applies.
    void select_voice(const std::string& token);
    /// Types the text into the focused window, all characters at once, no delay.
    void mavu_write(const std::string& text);
    /// Sets every session of the start-up list back to full volume; failures are ignored.
    void restore_sessions();

    const std::vector<platform::AudioSession>& sessions() const { return m_sessions; }

  private:
    void say_ducked(const std::string& text);
    void set_all(double volume, double own_volume);

    platform::Platform& m_os;
    winv::Volume& m_volume;
    std::vector<platform::AudioSession> m_sessions;
    std::unique_ptr<platform::Mutex> m_lock;
};

}  // namespace mavu
