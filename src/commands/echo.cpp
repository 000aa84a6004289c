#include "commands/echo.h"

#include <array>
#include <string_view>

#include "core/text.h"
#include "core/turn.h"

namespace mavu::commands {
namespace {

using namespace std::string_view_literals;

constexpr std::array k_say_fillers = {"Mavu say"sv, "say it"sv, "say this"sv, "say"sv};

constexpr std::array k_write_fillers_wake = {
    "Mavu write it down"sv,   "Mavu right it down"sv, "Mavu write this down"sv,
    "Mavu write it for me"sv, "Mavu write it"sv,      "Mavu write this"sv,
    "Mavu write that"sv,      "Mavu right it"sv,      "Mavu writers"sv,
    "Mavu right"sv,           "Mavu write"sv};
constexpr std::array k_write_fillers = {"write it down"sv,   "right it down"sv, "write this down"sv,
                                        "write it for me"sv, "write it"sv,      "write this"sv,
                                        "write that"sv,      "right it"sv,      "writers"sv,
                                        "right"sv,           "write"sv};

constexpr std::array k_print_fillers_wake = {"Mavu print it down"sv,     "Mavu print this down"sv,
                                             "Mavu print it for me"sv,   "Mavu print it"sv,
                                             "Mavu print this for me"sv, "Mavu print this"sv,
                                             "Mavu print that"sv,        "Mavu print"sv};
constexpr std::array k_print_fillers = {
    "print it down"sv,     "print this down"sv, "print it for me"sv, "print it"sv,
    "print this for me"sv, "print this"sv,      "print that"sv,      "print"sv};

constexpr std::array k_remember_fillers_wake = {"Mavu remember that"sv, "Mavu remember"sv};
constexpr std::array k_remember_fillers = {"remember that"sv, "remember"sv};

// Replies are spoken; only the say and "repeat what I said" rules keep theirs for "repeat".
void say_back(Turn& t) {
    remove_fillers(t.said(), k_say_fillers);
    t.reply(t.said());
}

Handler type_out(std::span<const std::string_view> fillers) {
    return [fillers](Turn& t) {
        remove_fillers(t.said(), fillers);
        t.io().speech.mavu_write(t.said());
        t.say("I wrote it");
    };
}

}  // namespace

std::string remembered_text(const std::vector<std::string>& phrases) {
    std::string out;
    for (const auto& p : phrases) {
        if (!out.empty()) out += ", ";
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
    replace_all(phrase, " me ", " you ");
    replace_all(phrase, " myself ", " yourself ");
    replace_all(phrase, " my ", " your ");
    return phrase;
}

Run echo_say(Mode mode) {
    if (mode == Mode::Wake) return {rule(has("Mavu say ") || starts("Mavu say "), say_back)};
    return {rule(has("Mavu say "), say_back), rule(starts("say "), say_back)};
}

Run echo_write(Mode mode) {
    if (mode == Mode::Wake)
        return {rule(has("Mavu write this") || has("Mavu write it ") || starts("Mavu write "),
                     type_out(k_write_fillers_wake))};
    const auto act = type_out(k_write_fillers);
    return {rule(has("write this"), act), rule(has("write it "), act), rule(starts("write "), act)};
}

Run echo_print(Mode mode) {
    if (mode == Mode::Wake)
        return {rule(has("Mavu print this") || has("Mavu print it ") || starts("Mavu print "),
                     type_out(k_print_fillers_wake))};
    const auto act = type_out(k_print_fillers);
    return {rule(has("print this"), act), rule(has("print it "), act), rule(starts("print "), act)};
}

Run echo_memory(EchoState& state, Mode mode) {
    const bool wake = mode == Mode::Wake;
    const auto recall = [&state](Turn& t) {
        const auto text = remembered_text(state.remember_list);
        t.show(text);
        t.say("I remember that" + text);
    };
    const std::span<const std::string_view> fillers =
        wake ? std::span<const std::string_view>(k_remember_fillers_wake)
             : std::span<const std::string_view>(k_remember_fillers);
    const auto remember = [&state, fillers](Turn& t) {
        remove_fillers(t.said(), fillers);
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
    const auto repeat_said = [wake](Turn& t) {
        t.state().repeat = t.state().previoussaid;
        t.say((wake ? "You said" : "You said ") + t.state().previoussaid);
    };
    const auto repeat_reply = [wake](Turn& t) {
        t.show(t.state().repeat);
        t.say((wake ? "I said" : "I said ") + t.state().repeat);
    };
    if (wake)
        return {rule(has("Mavu") && has("you remember"), recall),
                rule(has("Mavu remember "), remember),
                rule(has("Mavu repeat what I said") || has("Mavu repeat what I just said") ||
                         has("Mavu what I just said") || has("Mavu what I said"),
                     repeat_said),
                rule(has("Mavu repeat"), repeat_reply)};
    return {rule(has("you remembered"), recall),
            rule(has("remember "), remember),
            rule(has("repeat what I said"), repeat_said),
            rule(has("repeat what I just said"), repeat_said),
            rule(has("what I just said"), repeat_said),
            rule(has("what I said"), repeat_said),
            rule(has("repeat"), repeat_reply)};
}

}  // namespace mavu::commands
