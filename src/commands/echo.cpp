#include "commands/echo.h"

#include <array>
#include <string_view>

#include "core/text.h"
#include "core/turn.h"

namespace mavu::commands {
namespace {

using namespace std::string_view_literals;

// In this and the lists below, a longer phrase stands before any shorter one it contains; with
// "say" first, "say this" would leave "this" behind.
constexpr std::array k_say_fillers = {"Mavu say"sv, "say it"sv, "say this"sv, "say"sv};

// In wake mode each of the three lists below is removed with "Mavu " in front of every entry.
constexpr std::string_view k_wake_in_front = "Mavu ";

// The "right" entries catch "write" heard as its sound-alike.
constexpr std::array k_write_fillers = {"write it down"sv,   "right it down"sv, "write this down"sv,
                                        "write it for me"sv, "write it"sv,      "write this"sv,
                                        "write that"sv,      "right it"sv,      "writers"sv,
                                        "right"sv,           "write"sv};

constexpr std::array k_print_fillers = {
    "print it down"sv,     "print this down"sv, "print it for me"sv, "print it"sv,
    "print this for me"sv, "print this"sv,      "print that"sv,      "print"sv};

constexpr std::array k_remember_fillers = {"remember that"sv, "remember"sv};

// Replies are spoken; only the say and "repeat what I said" rules keep theirs for "repeat".
void say_back(Turn& t) {
    // Edits the utterance itself, so the reply below reads the shortened text.
    remove_fillers(t.said(), k_say_fillers);
    t.reply(t.said());
}

// With the wake word in front, a filler later in the text survives: "Mavu write turn right" keeps
// its "right", since only "Mavu right" would be removed.
void remove_mode_fillers(Turn& t, std::span<const std::string_view> fillers) {
    remove_fillers(t.said(), t.wake() ? k_wake_in_front : std::string_view(), fillers);
}

void type_out(Turn& t, std::span<const std::string_view> fillers) {
    remove_mode_fillers(t, fillers);
    // The text goes to whichever window has the focus.
    t.io().speech.mavu_write(t.said());
    t.say("I wrote it");
}

void write_out(Turn& t) {
    type_out(t, k_write_fillers);
}

void print_out(Turn& t) {
    type_out(t, k_print_fillers);
}

}  // namespace

std::string remembered_text(const std::vector<std::string>& phrases) {
    std::string out;
    for (const auto& p : phrases) {
        // Even an empty phrase adds its two quotes, so an empty out really means the first phrase.
        if (!out.empty()) out += ", ";
        // Chosen for each phrase: buy milk and it's late give 'buy milk', "it's late".
        const char quote = p.find('\'') == std::string::npos ? '\'' : '"';
        out += quote;
        out += p;
        out += quote;
    }
    return out;
}

std::string swap_pronouns(std::string phrase) {
    replace_all(phrase, "I am ", " You are ");
    replace_all(phrase, "I'm ", " You are ");
    replace_all(phrase, "I ", " You ");
    // The spaces on both sides protect words such as "some"; a pronoun at the very end of the
    // phrase is therefore left as it is.
    replace_all(phrase, " me ", " you ");
    replace_all(phrase, " myself ", " yourself ");
    replace_all(phrase, " my ", " your ");
    return phrase;
}

Run echo_say(Mode mode) {
    return family_run("say", mode,
                      {{has("Mavu say ") || starts("Mavu say "),
                        {has("Mavu say ")},
                        say_back,
                        {"Mavu say good morning everyone", "please Mavu say thank you"}},
                       {{}, {starts("say ")}, say_back, {"say hello world", "say I love pizza"}}});
}

Run echo_write(Mode mode) {
    return family_run(
        "write", mode,
        {{has("Mavu write this") || has("Mavu write it ") || starts("Mavu write "),
          {has("write this"), has("write it "), starts("write ")},
          write_out,
          {"Mavu write this down buy milk", "write it down call mom", "write dear John"}}});
}

Run echo_print(Mode mode) {
    return family_run("print", mode,
                      {{has("Mavu print this") || has("Mavu print it ") || starts("Mavu print "),
                        {has("print this"), has("print it "), starts("print ")},
                        print_out,
                        {"Mavu print this hello", "print it out now", "print good night"}}});
}

Run echo_memory(EchoState& state, Mode mode) {
    const auto recall = [&state](Turn& t) {
        const auto text = remembered_text(state.remember_list);
        t.show(text);
        t.say("I remember that" + text);
    };
    const auto remember = [&state](Turn& t) {
        remove_mode_fillers(t, k_remember_fillers);
        try {
            state.remember_list.push_back(swap_pronouns(t.said()));
        } catch (const std::exception& e) {
            t.io().log().debug(e.what());
            t.say("I can't remember. Error. Try again");
            return;
        }
        t.say("I've remembered this");
    };
    // In wake mode the reply runs on without a space; in a conversation it has one.
    const auto repeat_said = [](Turn& t) {
        t.state().repeat = t.state().previous_said;
        t.say((t.wake() ? "You said" : "You said ") + t.state().previous_said);
    };
    const auto repeat_reply = [](Turn& t) {
        t.show(t.state().repeat);
        t.say((t.wake() ? "I said" : "I said ") + t.state().repeat);
    };
    return family_run("memory and repeat", mode,
                      {{has("Mavu") && has("you remember"),
                        {has("you remembered")},
                        recall,
                        {"Mavu what do you remember", "what have you remembered"}},
                       {has("Mavu remember "),
                        {has("remember ")},
                        remember,
                        {"Mavu remember my keys are in the car", "remember the code is 42"}},
                       {has("Mavu repeat what I said") || has("Mavu repeat what I just said") ||
                            has("Mavu what I just said") || has("Mavu what I said"),
                        {has("repeat what I said"), has("repeat what I just said"),
                         has("what I just said"), has("what I said")},
                        repeat_said,
                        {"Mavu repeat what I said", "can you repeat what I just said"}},
                       {has("Mavu repeat"),
                        {has("repeat")},
                        repeat_reply,
                        {"Mavu repeat", "repeat that please"}}});
}

}  // namespace mavu::commands
