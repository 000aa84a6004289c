#include "commands/conversation_end.h"

#include <array>
#include <span>
#include <string_view>

#include "core/turn.h"

namespace mavu::commands {
namespace {

using namespace std::string_view_literals;

// A conversation bids farewell from the first ten; wake mode may also wish a good time.
constexpr std::array k_farewells = {"Bye"sv,           "Bye bye!"sv,        "Talk to you later!"sv,
                                    "See you later"sv, "See you soon"sv,    "Take it easy"sv,
                                    "I’m off"sv,       "Goodbye"sv,         "Have a nice day"sv,
                                    "Take care"sv,     "Have a good time"sv};

// Replies that "repeat" does not say again; in a conversation, ending it or not.
Handler answer(const char* text, bool ends) {
    // The handler keeps the bare pointer, so text must outlive it; the callers here pass string
    // literals.
    return [text, ends](Turn& t) {
        t.say(text);
        if (ends) t.end_conversation();
    };
}

// Draws one farewell at random and keeps it for "repeat", then ends the conversation.
void farewell(Turn& t) {
    std::span<const std::string_view> farewells = k_farewells;
    // The wish for a good time must stay the last entry, because a conversation drops it by
    // shortening the span: 11 choices in wake mode, 10 otherwise.
    if (!t.wake()) farewells = farewells.first(farewells.size() - 1);
    // The bound comes from the shortened span, so adding a farewell to the array needs no change
    // here.
    t.reply(std::string(farewells[t.io().os.random->below(static_cast<int>(farewells.size()))]));
    t.end_conversation();
}

// Wake-mode answer to "stop", "exit" and "quit": the user is sent to a page and the program keeps
// running.
void turn_off_page(Turn& t) {
    t.say("You can take a look how to turn me off in here");
    // The path brings its own leading slash, so support_site is expected to end without one.
    t.io().os.browser->open(t.io().settings.support_site + "/mavu/turn-off-mavu/");
}

// The computer follows the command after its own delay; nothing is closed or saved first.
Handler power(const char* reply, const char* command) {
    return [reply, command](Turn& t) {
        // Spoken first, since the command below starts the shutdown or restart.
        t.say(reply);
        // The wait is for the command itself to return, not for the computer to go off.
        t.io().os.processes->run(platform::Via::Shell, command, platform::Wait::ForExit);
    };
}

// A maximised command window listing every file in green: nothing is changed.
void console_prank(Turn& t) {
    auto& keys = t.io().keys;
    auto& speech = t.io().speech;
    // Win+R opens the Run dialog. All later keys go to whichever window has the focus, so each
    // pause gives the dialog or console time to appear and take it.
    keys.hotkey({"win", "r"});
    t.wait(0.2);
    speech.mavu_write("cmd");
    t.wait(0.2);
    keys.press("enter");
    t.wait(0.2);
    keys.hotkey({"win", "up"});
    t.wait(0.2);
    speech.mavu_write("color a");
    t.wait(0.2);
    keys.press("enter");
    t.wait(0.2);
    // Lists the console's starting folder and everything below it, so the output keeps scrolling.
    speech.mavu_write("dir/s");
    t.wait(0.2);
    keys.press("enter");
}

void hack_pc(Turn& t) {
    t.reply("Hacking your PC");
    console_prank(t);
}

void hack_pentagon(Turn& t) {
    t.say("Hacking Pentagon");
    console_prank(t);
    // The pause lets the listing run for a moment before the joke is admitted.
    t.wait(0.5);
    t.say("Okay, just joking :)");
    // say leaves "repeat" alone, so the text is set by hand, and differently for each mode.
    t.state().repeat = t.wake() ? "I said just joking :)" : "Hacking PentagonOkay, just joking :)";
}

std::vector<Row> rows() {
    constexpr auto keep = After::KeepMode;
    const auto shut_down = power("Turning your computer off...", "shutdown /s");
    const auto restart = power("Restarting your PC", "shutdown /r");
    return {
        {wake_and({" not talking to you"}) || wake_and({"shut up"}),
         each_has({" not talking to you", "shut up"}),
         answer("Ok", true),
         {"Mavu shut up", "I'm not talking to you"},
         keep},
        {wake_and({"goodbye"}),
         {has("goodbye")},
         farewell,
         {"Mavu goodbye", "goodbye for now"},
         keep},
        {wake_and({"stop"}) || wake_and({"exit"}) || wake_and({"quit"}),
         {},
         turn_off_page,
         {"Mavu stop", "Mavu quit"},
         keep},
        {std::nullopt, {has("stop")}, answer("Turning off", true), {"please stop", "stop now"}},
        {std::nullopt, {has("exit")}, answer("Goodbye ;)", true), {"exit now", "exit"}},
        {std::nullopt, {has("quit")}, answer("One moment", true), {"I quit", "quit"}},
        {wake_and({"one moment"}) || wake_and({"wait", "please"}) || wake_and({"wait", "minute"}) ||
             wake_and({"wait", "second"}),
         each_has({"one moment", "wait please", "please wait", "wait a minute", "wait one minute",
                   "wait minute", "wait a second"}),
         answer("Ok, I will wait :)", false),
         {"Mavu one moment", "Mavu wait a second", "wait a minute"}},
        {wake_and({"shut down", "PC"}) || wake_and({"shut down", "computer"}) ||
             wake_and({"shut down", "laptop"}) || wake_and({"turn", "computer off"}) ||
             wake_and({"turn off", "computer"}),
         each_has({"shut down my pc", "shut down my Pc", "shut down my PC", "shut down pc",
                   "shut down Pc", "shut down PC", "shut down my laptop", "shut down laptop",
                   "shut down my computer", "shut down computer", "turn computer off",
                   "turn off computer", "turn my computer off", "turn off my computer"}),
         shut_down,
         {"Mavu shut down my PC", "shut down my computer"}},
        {wake_and({"restart", "PC"}) || wake_and({"restart", "laptop"}) ||
             wake_and({"restart", "computer"}),
         each_has({"restart my computer", "restart computer", "restart my laptop", "restart laptop",
                   "restart my PC", "restart PC", "restart my Pc", "restart Pc", "restart my pc",
                   "restart pc"}),
         restart,
         {"Mavu restart my computer", "restart my laptop"}},
        {wake_and({"hack", "computer"}) || wake_and({"hack", "PC"}),
         {has("hack") && has("computer"), has("hack") && has("PC")},
         hack_pc,
         {"Mavu hack my computer", "hack this PC"}},
        {wake_and({"hack", "pentagon"}),
         {has("hack") && has("pentagon")},
         hack_pentagon,
         {"Mavu hack the pentagon", "hack pentagon now"}},
    };
}

}  // namespace

Run conversation_end_wait_and_power(Mode mode) {
    return family_run("conversation end, wait and power", mode, rows());
}

}  // namespace mavu::commands
