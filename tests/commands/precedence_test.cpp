// Which family takes an utterance, in each mode: the precedence between families that the order
// of the lists decides. Each case names the group and family of the guarded rule that handles the
// utterance ("" when none does); every row's own examples must reach that row.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "commands/families.h"

namespace mavu::commands {
namespace {

struct Case {
    Mode mode;
    const char* said;
    const char* group;
    const char* family;
};

std::string handler_of(const RuleList& list, const std::string& said) {
    for (const auto& hit : list.match(said))
        if (hit.guard == Guard::Guarded) return hit.group + " " + hit.family;
    return "";
}

constexpr Mode W = Mode::Wake;
constexpr Mode C = Mode::Conversation;

const Case k_cases[] = {
    // Echo commands come first: what follows "say" is never a question.
    {W, "Mavu say what time is it", "W1", "say"},
    {C, "say what time is it", "C1", "say"},
    {C, "please Mavu say what time it is", "C1", "say"},
    {W, "Mavu write this down what time is it", "W2", "write"},
    {C, "write it down 5 + 3", "C2", "write"},
    {C, "print this remind me", "C3", "print"},
    {W, "Mavu remember the alarm is at 7", "W4", "memory and repeat"},
    {C, "remember to set a timer for 5 minutes", "C4", "memory and repeat"},
    {C, "repeat 5 + 3", "C4", "memory and repeat"},
    // Without the wake word wake mode ignores questions; a conversation answers them.
    {W, "what time is it", "", ""},
    {C, "what time is it", "C8", "date and time"},
    {W, "Mavu what time is it", "W8", "date and time"},
    {W, "Mavu do you know what month it is now", "W8", "date and time"},
    {C, "do you know what month it is now", "C25", "encyclopedia"},
    {C, "how many days until New Year", "C8", "date and time"},
    // Unit conversion is tested before the clock and the whereabouts in the same group.
    {W, "Mavu convert 5 kilometers to miles", "W8", "unit conversion"},
    {C, "what is 5 cm in inches", "C8", "unit conversion"},
    {C, "convert my time zone", "C8", "unit conversion"},
    {W, "Mavu what is my IP", "W8", "whereabouts"},
    {C, "where am I", "C8", "whereabouts"},
    {W, "Mavu where am I", "W8", "whereabouts"},
    {W, "where am I", "", ""},
    // Alarms come before timers, timers before reminders.
    {C, "remind me about the alarm at 7", "C16", "alarm"},
    {C, "remind me when the timer ends", "C17", "timer"},
    {W, "Mavu remind me in 5 minutes", "W18", "reminder"},
    {W, "Mavu set a timer for 5 minutes", "W17", "timer"},
    // Arithmetic exists in conversation mode only: in wake mode the wake word answers.
    {W, "Mavu 5 + 3", "W28", "bare wake word"},
    {C, "12 x 4 + 3", "C30", "expression calculator"},
    {C, "now divide it by 4", "C27", "follow-up arithmetic: divide"},
    {C, "now multiply by 2", "C28", "follow-up arithmetic: multiply"},
    {C, "then add 7", "C29", "follow-up arithmetic: add"},
    {C, "then subtract 1", "C30", "follow-up arithmetic: subtract"},
    // Translation needs "Mavu translate" in wake mode; the languages question is small talk.
    {W, "Mavu translate good morning to Spanish", "W5", "translation"},
    {W, "Mavu do you speak Spanish", "W5", "identity and small talk"},
    {C, "what is thank you in Russian", "C5", "translation"},
    {C, "do you speak Spanish", "", ""},
    // Three identity questions need no wake word; "I" and "ok" hide in "Facebook".
    {W, "what's your name", "W5", "identity and small talk"},
    {W, "who made you", "", ""},
    {W, "Mavu I am on Facebook", "W5", "identity and small talk"},
    {C, "who made you", "C5", "identity and small talk"},
    {C, "play some songs on YouTube", "C6", "video search and classroom"},
    {C, "open Google Translate", "C6", "translator sites"},
    {C, "thank you", "C24", "thanks"},
    // The broad questions come late: "what " before arithmetic, "how " before the ending words.
    {C, "what is 5 x 3", "C25", "encyclopedia"},
    {W, "Mavu who is Albert Einstein", "W27", "encyclopedia"},
    {W, "Mavu how tall is Everest", "W28", "web search"},
    {C, "how do I stop this", "C26", "web search"},
    {C, "the bus stop", "C26", "conversation end, wait and power"},
    {C, "that was quite good", "C26", "conversation end, wait and power"},
    {W, "Mavu goodbye", "W28", "conversation end, wait and power"},
    {W, "Mavu wait", "W28", "bare wake word"},
    {W, "Mavu wait a second", "W28", "conversation end, wait and power"},
    {C, "hey there", "C26", "small talk and greetings"},
    {W, "Mavu", "W28", "bare wake word"},
    {C, "Mavu", "C30", "bare wake word"},
    // System control: lists and games first, then the system group, then the keys.
    {W, "Mavu play rock paper scissors game", "W21", "list editing, games and chance"},
    {C, "delete milk from the list", "C21", "list editing, games and chance"},
    {C, "paint coin", "C21", "list editing, games and chance"},
    {W, "Mavu flip a coin", "W21", "list editing, games and chance"},
    {C, "say a random number", "C1", "say"},
    {C, "choose between tea and coffee", "C21", "choose between, rock paper scissors"},
    {W, "Mavu choose between tea and coffee", "W22", "choose between, rock paper scissors"},
    {W, "Mavu scroll page up", "W23", "mouse and page scrolling"},
    {W, "Mavu battery saver status", "W23", "speed test and battery status"},
    {C, "check my internet speed", "C22", "speed test and battery status"},
    {W, "Mavu minimize windows", "W23", "shell shortcuts"},
    {C, "minimize windows", "C22", "window keys"},
    {W, "Mavu open search results", "W23", "shell shortcuts"},
    {W, "Mavu find on site", "W23", "find on this site"},
    {W, "Mavu find cats on this site", "W24", "find on the site with a text"},
    {W, "Mavu close all windows", "W24", "windows and tabs"},
    {C, "close the tab", "C22", "editing keys"},
    {C, "open a new tab", "C22", "editing keys"},
    {C, "stop it", "C22", "media keys"},
    {C, "make a copy of the list", "C22", "editing keys"},
    {W, "Mavu copy the list", "W24", "editing keys"},
    {W, "Mavu copy and paste", "W24", "editing keys"},
    {W, "Mavu delete all", "W24", "editing keys"},
    {W, "Mavu increase brightness by 25", "W24", "display, sound and radio settings"},
    {C, "turn on Bluetooth", "C22", "display, sound and radio settings"},
    // The misheard scissors are rewritten before the late groups see them.
    {C, "pieces x 2", "C30", "expression calculator"},
    // Web, weather, places and routes come before the clock's late neighbours and the searches.
    {C, "open wikipedia.com", "C7", "web address"},
    {W, "Mavu open github.com", "W7", "web address"},
    {W, "open github.com", "", ""},
    {C, "what movie should I watch", "C7", "films and plans"},
    {W, "Mavu what can I do this weekend", "W7", "films and plans"},
    {W, "Mavu what is the weather in Paris", "W9", "weather and news"},
    {C, "will it rain", "C9", "weather and news"},
    {C, "what actors play in it", "C10", "actor questions"},
    {C, "is he married", "C11", "pronoun questions"},
    {W, "Mavu is she married", "W11", "pronoun questions"},
    {C, "what is the location of the Eiffel tower", "C12", "places"},
    {C, "how far is Lviv from Kyiv", "C13", "distance"},
    {C, "directions from Kyiv to Lviv", "C14", "directions from"},
    {C, "directions to Lviv", "C15", "directions to"},
    // Reminders share their group with the social sites and come first.
    {C, "remind me to post on Reddit", "C18", "reminder"},
    {C, "post on Reddit", "C18", "social sites"},
    {W, "Mavu search Twitter for cats", "W19",
     "twitter, facebook, instagram, freelancehunt, "
     "stack overflow"},
    {C, "play some music", "C23", "music"},
    {W, "Mavu open calculator", "W25", "launcher: camera settings to chrome"},
    {C, "make a note to buy milk", "C24", "notes, launcher: sublime text to photoshop"},
    {W, "Mavu open Firefox", "W26", "notes, launcher: sublime text to photoshop"},
};

TEST(PrecedenceTest, EachUtteranceGoesToTheFamilyTheListOrderGives) {
    Families families;
    const auto lists = build_rule_lists(families);
    for (const auto& c : k_cases) {
        const RuleList& list = c.mode == Mode::Wake ? lists.wake : lists.conversation;
        const std::string expected =
            std::string(c.group).empty() ? "" : std::string(c.group) + " " + c.family;
        EXPECT_EQ(handler_of(list, c.said), expected)
            << (c.mode == Mode::Wake ? "wake: " : "conversation: ") << c.said;
    }
}

std::string row_name(const RuleList& list, const std::string& family, std::size_t row) {
    for (const auto& r : list.rows())
        if (r.family == family && r.row == row)
            return r.group + " " + r.family + " row " + std::to_string(row) +
                   (r.examples.empty() ? "" : " (\"" + r.examples.front() + "\")");
    return family + " row " + std::to_string(row);
}

// What takes the example in the list: the guarded rule that handles it, or for an unguarded row
// the row itself when it acts. The game outcomes act only during a game: their examples are said
// once with each of the assistant's choices.
std::optional<RuleHit> taker(const RuleList& list, ListsState& games, const ListedRow& row,
                             const std::string& example) {
    if (row.guard == Guard::Guarded) {
        for (const auto& hit : list.match(example))
            if (hit.guard == Guard::Guarded) return hit;
        return std::nullopt;
    }
    for (const char* mine : {"rock", "paper", "scissors"}) {
        games.rps = mine;
        const auto hits = list.match(example);
        games.rps.reset();
        for (const auto& hit : hits)
            if (hit.family == row.family && hit.row == row.row) return hit;
    }
    return std::nullopt;
}

// Rows that no utterance reaches in one list: an earlier row holds whenever they would. They stay
// as the lists have them; their examples must go to the row named here.
struct Shadowed {
    Mode mode;
    const char* family;
    std::size_t row;
    const char* taken_by;
    std::size_t taker_row;
};
const Shadowed k_shadowed[] = {
    // "what are you" holds "what ", the encyclopedia's question word, one group earlier.
    {W, "small talk and greetings", 14, "encyclopedia", 2},
    {C, "small talk and greetings", 14, "encyclopedia", 2},
    // "show me " holds "how ".
    {C, "web search", 5, "web search", 2},
};

const Shadowed* shadowed(Mode mode, const ListedRow& row) {
    for (const auto& s : k_shadowed)
        if (s.mode == mode && s.family == row.family && s.row == row.row) return &s;
    return nullptr;
}

// Every row of both lists says its examples in its mode; each must be taken by that row. A row
// added below one that takes its example fails here, with both rows named.
TEST(PrecedenceTest, EveryRowTakesItsOwnExamples) {
    Families families;
    const auto lists = build_rule_lists(families);
    std::size_t said = 0;
    for (const RuleList* list : {&lists.wake, &lists.conversation}) {
        const char* mode = list->mode() == Mode::Wake ? "wake mode" : "a conversation";
        for (const auto& row : list->rows()) {
            const std::string name = row_name(*list, row.family, row.row);
            EXPECT_FALSE(row.examples.empty()) << name << ": no example said in " << mode;
            const Shadowed* shadow = shadowed(list->mode(), row);
            for (const auto& example : row.examples) {
                ++said;
                const auto hit = taker(*list, families.lists, row, example);
                const std::string expected = shadow ? shadow->taken_by : row.family;
                const std::size_t expected_row = shadow ? shadow->taker_row : row.row;
                if (hit && hit->family == expected && hit->row == expected_row) continue;
                ADD_FAILURE() << name << ": \"" << example << "\" in " << mode << " is taken by "
                              << (hit ? row_name(*list, hit->family, hit->row) : "no row");
            }
        }
    }
    EXPECT_GT(said, 0u);
}

TEST(PrecedenceTest, LayoutNamesEveryGroupAndFamilyPendingOnesIncluded) {
    Families families;
    const auto lists = build_rule_lists(families);
    const std::string wake = lists.wake.layout();
    EXPECT_NE(wake.find("W1: say\n"), std::string::npos) << wake;
    EXPECT_NE(wake.find("W8: unit conversion, date and time, whereabouts\n"), std::string::npos);
    EXPECT_NE(wake.find("-: scissors rewrite\nW23: "), std::string::npos);
    const std::string conversation = lists.conversation.layout();
    EXPECT_NE(conversation.find("C27: follow-up arithmetic: divide\n"), std::string::npos)
        << conversation;
}

}  // namespace
}  // namespace mavu::commands
