#pragma once
// What a handler works with: the utterance and its counters, and the services.

#include <string>

#include "core/rules.h"
#include "core/services.h"

namespace mavu {

inline constexpr const char* k_no_previous_utterance =
    "I can't repeat what you have said, because you have said nothing";

/// Per-utterance state of the listening thread.
struct UtteranceState {
    std::string said;
    int w = 0;   ///< wake counter: 0 wake mode, 1 or more conversation mode
    int c = 0;   ///< handled counter of the current utterance
    int ue = 0;  ///< failed recognitions in the conversation since the last handled utterance
    std::string repeat;
    std::string previoussaid = k_no_previous_utterance;
};

class Turn {
  public:
    Turn(UtteranceState& state, Services& io, Mode mode) : m_state(state), m_io(io), m_mode(mode) {}

    UtteranceState& state() { return m_state; }
    std::string& said() { return m_state.said; }
    Mode mode() const { return m_mode; }
    bool wake() const { return m_mode == Mode::Wake; }
    Services& io() { return m_io; }

    /// Speaks the reply and keeps it as the one "repeat" says again.
    void reply(const std::string& text) {
        m_state.repeat = text;
        m_io.speech.mavu_say(text);
    }
    void say(const std::string& text) { m_io.speech.mavu_say(text); }
    void show(const std::string& text) { m_io.display().show(text); }
    void wait(double seconds) { m_io.clock().sleep(seconds); }

  private:
    UtteranceState& m_state;
    Services& m_io;
    Mode m_mode;
};

}  // namespace mavu
