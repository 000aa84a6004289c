/*
 * Holds the assistant's jokes as a constant table and hands out a read-only view of it. Nothing is
 * built or copied at run time: the table is fixed at compile time, and callers read the same
 * storage through the span. Choosing a joke is left to the caller, which can index from 0 up to
 * the span's size minus one.
 */
#include "core/jokes.h"

#include <array>

namespace mavu {
namespace {

// The size is written out and has to change along with the list. One entry too many fails to
// compile, but one too few compiles and leaves an empty text at the end, which could then be
// picked as a joke. Adjacent literals without a comma between them would be joined into one joke
// and shorten the list in the same way. Each entry views a string literal, so the texts last as
// long as the program.
constexpr std::array<std::string_view, 43> k_jokes = {
    "Why did the laptop sit in the sun? It wanted a little solar-powered self-esteem.",
    "What do you call a keyboard that tells stories? A tale-typer that never runs out of keys.",
    "Why was the spreadsheet so calm? It had everything in its cells under control.",
    "What did the Wi-Fi router say at the party? I feel a strong connection with all of you.",
    "Why did the mouse refuse to run? It was tired of being clicked around all day.",
    "How does a robot say goodbye? It waves its hand in perfectly timed binary.",
    "Why did the microphone blush? It heard what the speaker said about it.",
    "What is a calendar's favourite snack? Dates, served fresh every single day.",
    "Why did the clock join a band? It always knew how to keep good time.",
    "What do you call a sleepy printer? A paper napper with a jammed schedule.",
    "Why did the battery feel proud? It finally got fully charged with confidence.",
    "Why did the lamp go back to school? It wanted to be a little brighter.",
    "What did one cloud say to the other? Let's drift together and rain on someone's parade.",
    "Why did the pencil stay at home? It felt a little dull today.",
    "What do you call a cat that writes software? A purr-grammer.",
    "What do you call a dinosaur that still writes code? A Java-saurus with very old habits.",
    "Why did the music player leave the radio? It needed more space on its playlist.",
    "What does a voice assistant eat for breakfast? A bowl of freshly recognised words.",
    "Why did the calculator stay calm in traffic? It knew every problem has a solution.",
    "Why did the window refuse to open? It was feeling a bit shut-in today.",
    "What do you call a fish that plays the piano? A tuna with perfect pitch.",
    "Why do mountains never feel the cold? They always wear their snow caps.",
    "What did the alarm clock say to the sleepy user? Rise and shine, or at least rise.",
    "Why did the folder go to therapy? It had too many unresolved files.",
    "Why are headphones so easy to talk to? They are always there to listen.",
    "What did the timer say to the cook? I've got your back for exactly ten minutes.",
    "Why did the screen go to the gym? It wanted a higher resolution.",
    "Why did the weather app feel moody? Its forecast had too many ups and downs.",
    "Why did the snowman call tech support? His hard drive was frozen solid.",
    "What do you call a bear that lost its socks? Bare-foot and a little embarrassed.",
    "Why did the robot book a holiday? It needed to recharge its batteries properly.",
    "What do you call a song about a tortoise? A slow jam.",
    "Why did the keyboard get promoted? It always knew the right keys to success.",
    "What did the volume button say to the speaker? Turn it up, you're doing great.",
    "Why does the map app never get lost? It always follows its own directions.",
    "Why did the train get a promotion? It was always on the right track.",
    "Why did the unit converter smile? It finally found the right measure of happiness.",
    "What did the reminder say to the forgetful user? Don't worry, I'll remember for us both.",
    "Why does the dice never gamble? It has seen how things roll.",
    "What do you call a sheep that fixes computers? A ram upgrade.",
    "Why did the browser feel tired? It had too many tabs open in its head.",
    "I told my laptop a secret, and now it keeps it in a password-protected folder.",
    "I asked the printer for a joke, and it answered with a paper jam and a blank page.",
};

}  // namespace

// The span does not own the jokes, but it points to static storage, so it may be kept for as long
// as the program runs. As the table is constant, several threads may read it at once without a
// lock. Take the length from the span instead of repeating the number 43, so that callers follow
// any change to the table.
std::span<const std::string_view> jokes_list() {
    return k_jokes;
}

}  // namespace mavu
