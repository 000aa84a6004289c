#pragma once
// Spoken and typed output. Every spoken reply goes through mavu_say, which turns every other
// application down around the speech and raises the master volume while it lasts.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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

    /// Puts the engine back to the usual voice, k_normal_rate and k_engine_volume.
    void configure();
    /// Speaks the text with ducking and returns when it has been spoken and the ramp is done.
    /// Never throws: a failure inside the sequence is logged and "Error in speech module" is
    /// spoken instead, without ducking; a master volume already raised goes back to its level
    /// from before the raise first, and the sessions stay as the failure left them. Callable
    /// from any thread; one call's sequence never interleaves with another's.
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
    /// For the end of the process in the middle of a reply: puts back what the reply has
    /// changed (every session of the list at full volume when they are turned down, the master
    /// volume at its level from before the raise when it is raised), and from then on no step
    /// of any reply changes a volume. Failures are ignored. Any thread; it does not wait for
    /// the reply to finish, only for a volume step under way.
    void put_back();

    const std::vector<platform::AudioSession>& sessions() const { return m_sessions; }

  private:
    void say_ducked(const std::string& text);
    void set_all(double volume, double own_volume);
    /// Waits until the given number of ramp steps from ramp_start have passed.
    void wait_for_step(platform::LocalTime ramp_start, int step);
    /// Runs one volume step of a reply, unless put_back has run.
    void step(const std::function<void()>& change);

    platform::Platform& m_os;
    winv::Volume& m_volume;
    std::vector<platform::AudioSession> m_sessions;
    std::unique_ptr<platform::Mutex> m_lock;
    // What a reply has changed so far, for put_back. Guarded by m_steps, which is held only
    // while a volume is set, never across a wait or the speech.
    std::mutex m_steps;
    bool m_turned_down = false;
    std::optional<double> m_master_before_db;
    bool m_put_back = false;
};

}  // namespace mavu
