#include "core/speech.h"

#include <algorithm>
#include <chrono>

namespace mavu {
namespace {

constexpr double k_ramp_up[] = {0.1, 0.25, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0};
constexpr double k_volume_boost = 20;
// The designed wait between two steps of the ramps.
constexpr auto k_step = std::chrono::milliseconds(100);

}  // namespace

Speech::Speech(platform::Platform& os, winv::Volume& volume,
               std::vector<platform::AudioSession> sessions)
    : m_os(os), m_volume(volume), m_sessions(std::move(sessions)), m_lock(os.clock->make_mutex()) {}

void Speech::configure() {
    std::lock_guard lock(*m_lock);
    m_os.speech->set_voice(k_english_voice);
    m_os.speech->set_rate(k_normal_rate);
    m_os.speech->set_volume(k_engine_volume);
}

void Speech::set_all(double volume, double own_volume) {
    std::vector<platform::SessionVolume> changes;
    for (const auto& s : m_sessions) changes.push_back({s, s.own ? own_volume : volume});
    m_os.sessions->set_volumes(changes);
}

void Speech::wait_for_step(platform::LocalTime ramp_start, int step) {
    // Paced against the clock, so the time the requests took comes out of the waits rather
    // than on top of them. A clock set back or forward meanwhile waits at most one step.
    const auto left = ramp_start + step * k_step - m_os.clock->now();
    const auto wait = std::clamp<std::chrono::microseconds>(
        std::chrono::duration_cast<std::chrono::microseconds>(left), {}, k_step);
    m_os.clock->sleep(std::chrono::duration<double>(wait).count());
}

void Speech::step(const std::function<void()>& change) {
    std::lock_guard lock(m_steps);
    if (!m_put_back) change();
}

void Speech::say_ducked(const std::string& text) {
    try {
        const auto down_start = m_os.clock->now();
        step([&] {
            // Marked before the first session is set, so a signal half-way through puts back
            // the sessions already turned down.
            m_turned_down = true;
            set_all(0.75, 0.75);
        });
        wait_for_step(down_start, 1);
        step([&] { set_all(0.5, 0.5); });
        wait_for_step(down_start, 2);
        step([&] { set_all(0.1, 1.0); });
        double raised_db = 0;
        step([&] {
            // Read once a reply: the lowering starts from the level the raise set, so near the
            // top the volume ends lower than it started; that is how the volume module's
            // scale works.
            m_master_before_db = m_os.endpoint->level_db();
            raised_db = m_volume.raise_volume_from(*m_master_before_db, k_volume_boost);
        });
        m_os.speech->speak(text);
        // The ramp's time starts with the speech's end: the master's lowering, slow on a sound
        // server that is just ending the reply's stream, comes out of the first wait.
        const auto up_start = m_os.clock->now();
        step([&] {
            m_volume.lower_volume_from(raised_db, k_volume_boost);
            m_master_before_db.reset();
        });
        for (std::size_t i = 0; i < std::size(k_ramp_up); ++i) {
            const bool last = i + 1 == std::size(k_ramp_up);
            step([&] {
                std::vector<platform::SessionVolume> changes;
                for (const auto& s : m_sessions)
                    if (!s.own || last) changes.push_back({s, k_ramp_up[i]});
                m_os.sessions->set_volumes(changes);
                if (last) m_turned_down = false;
            });
            if (!last) wait_for_step(up_start, static_cast<int>(i) + 1);
        }
    } catch (const std::exception& e) {
        m_os.log->debug(e.what());
        // A failure after the raise would leave the master 20 points up, and the next reply
        // raises it again from there: it goes back to its level from before the raise. The
        // sessions stay as they are until the end of the utterance sets them back.
        step([&] {
            if (!m_master_before_db) return;
            try {
                m_os.endpoint->set_level_db(*m_master_before_db);
            } catch (const std::exception& e2) {
                m_os.log->debug(e2.what());
            }
            m_master_before_db.reset();
        });
        try {
            m_os.speech->speak("Error in speech module");
        } catch (const std::exception& e2) {
            m_os.log->debug(e2.what());
        }
    }
}

void Speech::mavu_say(const std::string& text) {
    std::lock_guard lock(*m_lock);
    say_ducked(text);
}

void Speech::mavu_say(const std::string& text, Tone tone) {
    std::lock_guard lock(*m_lock);
    auto& engine = *m_os.speech;
    const bool other_voice = std::string_view(tone.voice) != k_english_voice;
    try {
        if (other_voice) engine.set_voice(tone.voice);
        engine.set_rate(tone.rate);
    } catch (const std::exception& e) {
        m_os.log->debug(e.what());
    }
    say_ducked(text);
    try {
        engine.set_rate(k_normal_rate);
        if (other_voice) engine.set_voice(k_english_voice);
    } catch (const std::exception& e) {
        m_os.log->debug(e.what());
    }
}

void Speech::select_voice(const std::string& token) {
    std::lock_guard lock(*m_lock);
    m_os.speech->set_voice(token);
}

void Speech::mavu_write(const std::string& text) {
    m_os.input->type(text);
}

void Speech::restore_sessions() {
    std::lock_guard lock(m_steps);
    if (m_put_back) return;
    for (const auto& s : m_sessions) {
        try {
            m_os.sessions->set_volume(s, 1.0);
        } catch (const std::exception&) {
            // A session that went away stays away; nothing to restore.
        }
    }
    m_turned_down = false;
}

void Speech::put_back() {
    std::lock_guard lock(m_steps);
    if (m_put_back) return;
    m_put_back = true;
    if (m_turned_down) {
        for (const auto& s : m_sessions) {
            try {
                m_os.sessions->set_volume(s, 1.0);
            } catch (const std::exception&) {
                // Gone, or the server is: nothing more can be put back.
            }
        }
    }
    if (m_master_before_db) {
        try {
            m_os.endpoint->set_level_db(*m_master_before_db);
        } catch (const std::exception&) {
        }
    }
}

}  // namespace mavu
