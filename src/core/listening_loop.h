#pragma once
// The assistant's main loop: greet, then listen without end. Each phrase is recognised,
// normalised, shown, the battery is watched, the rule list of the current state runs, and the
// utterance's bookkeeping is done. Owns wake mode and conversation mode: handlers ask for a
// change through their Turn, and only this loop applies it.

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "core/rules.h"
#include "core/turn.h"

namespace mavu {

inline constexpr const char* k_wake_prompt = "Just say 'Mavu' or 'Hey Mavu'";
inline constexpr const char* k_conversation_prompt = "Say something, I'm listening...";
inline constexpr const char* k_recognition_language = "en-EN";

class ListeningLoop {
  public:
    ListeningLoop(Services& io, const RuleList& wake_list, const RuleList& conversation_list,
                  UtteranceState& state);

    /// Started first of all, on a task of its own (the discovery scan).
    void set_start_discovery(std::function<void()> start) { m_start_discovery = std::move(start); }

    /// The thread body: greets, then listens for ever. Returns only by platform::ListenerClosed
    /// (the phrase source has closed for good) or platform::TaskCancelled, which it lets through.
    void threading_main_process();

    /// Battery watch, once per listen. Public for its own tests.
    void watch_battery();
    int battery_low() const { return m_battery_low; }

    /// The fields of the simulation's state line: "w=" the conversation's openings (0: wake
    /// mode), "ue=" its unrecognised utterances, "repeat=" and "previoussaid=".
    std::vector<std::string> state_fields() const;

  private:
    void start();
    void greet();
    void warn_missing_files();
    void wake_steps();
    void conversation_step();
    platform::Phrase listen(const char* prompt);
    void recognise(const platform::Phrase& phrase, Mode mode);
    /// Shows, says and waits as the table of recognition failures gives for the failure's
    /// kind in the mode, and counts it where the table says.
    void answer_recognition_failure(const std::exception& e, Mode mode);
    void end_of_utterance(const Turn& turn);
    /// Logs an error that ended the wake step, then gives the user its answer; a failure of
    /// the answer itself is logged too, and listening goes on.
    void report(const std::string& text, const std::function<void()>& answer);
    void help_with_blocked_microphone();
    void out_of_memory();

    Services& m_io;
    const RuleList& m_wake_list;
    const RuleList& m_conversation_list;
    UtteranceState& m_state;
    /// 0: wake mode. 1 or more: a conversation, opened by that many requests of the wake-mode
    /// utterance that started it.
    int m_conversation_openings = 0;
    /// Utterances of the conversation not recognised since the last handled one; the third
    /// ends the conversation.
    int m_unrecognised = 0;
    std::function<void()> m_start_discovery;
    int m_battery_low = 0;
    bool m_said_about_no_files = false;
};

}  // namespace mavu
