#pragma once
// What a handler works with: the utterance, what is kept for "repeat", the services, and the
// requests that change the mode. The mode itself belongs to the listening loop, which applies
// a turn's requests once the list has run.

#include <span>
#include <string>
#include <string_view>

#include "core/rules.h"
#include "core/services.h"

namespace mavu {

inline constexpr const char* k_no_previous_utterance =
    "I can't repeat what you have said, because you have said nothing";

/// What the handlers of the listening thread share from one utterance to the next.
struct UtteranceState {
    std::string said;
    /// The reply that "repeat" says again.
    std::string repeat;
    /// The utterance before this one, for "repeat what I said"; written by the listening loop.
    std::string previous_said = k_no_previous_utterance;
};

/// One utterance going through one rule list.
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

    /// The filler list of this mode, for a list whose last entry is the wake word "Mavu": all of
    /// it in wake mode; in a conversation, where the wake word is part of what was said, all
    /// but the last.
    std::span<const std::string_view> fillers(std::span<const std::string_view> all) const {
        return wake() || all.empty() ? all : all.first(all.size() - 1);
    }

    /// Asks for a conversation after this wake-mode utterance. Every request counts: the
    /// number shows as the conversation state. In a conversation, open already: nothing.
    void open_conversation() {
        if (wake()) ++m_openings;
    }
    /// Asks for wake mode after this utterance of a conversation. In wake mode, where none is
    /// open, nothing: openings asked for by the same utterance stay.
    void end_conversation() {
        if (!wake()) m_ends_conversation = true;
    }

    /// How many times the utterance asked for a conversation (wake mode only).
    int openings() const { return m_openings; }
    /// Whether the utterance asked to end its conversation (conversation mode only).
    bool ends_conversation() const { return m_ends_conversation; }
    /// Whether a guarded rule has handled the utterance.
    bool handled() const { return m_handled; }

  private:
    friend class RuleList;  // marks the utterance handled
    void mark_handled() { m_handled = true; }

    UtteranceState& m_state;
    Services& m_io;
    Mode m_mode;
    int m_openings = 0;
    bool m_ends_conversation = false;
    bool m_handled = false;
};

}  // namespace mavu
