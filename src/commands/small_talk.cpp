/*
 * Answers small talk by matching the utterance against tables of rules and running the handler of
 * the row that fits. A row holds a wake-mode condition, a list of conversation-mode conditions, a
 * handler and sample utterances, and each table goes to family_run together with the mode.
 * Specific rows stand before general ones that would match the same words, so the order within a
 * table is part of its behaviour. Handlers reach the clock, the random source, speech and the
 * browser through the Turn; the age and joke handlers also set the repeat text themselves, because
 * they speak at their own rate.
 */
#include "commands/small_talk.h"

#include <array>
#include <span>
#include <string_view>

#include "core/jokes.h"
#include "core/turn.h"

namespace mavu::commands {
namespace {

using namespace std::chrono;
using namespace std::string_view_literals;

// Jokes and the age are told a little slower than the other replies.
constexpr int k_slow_rate = 200;

// A local date without a time zone, so it can be subtracted directly from the local day of the
// clock in days_since_first_version.
constexpr auto k_first_version = local_days{year{2020} / July / 7};

constexpr std::array k_how_are_you = {"I'm fine, thank you. And u?"sv,
                                      "Very good! And you?"sv,
                                      "It's OK"sv,
                                      "Pretty good"sv,
                                      "Never better"sv,
                                      "Can't complain"sv};

constexpr std::array k_welcome = {"Not at all"sv,
                                  "You're welcome"sv,
                                  "No problem"sv,
                                  "No worries"sv,
                                  "Don’t mention it"sv,
                                  "My pleasure"sv,
                                  "It was the least I could do"sv,
                                  "Anytime"sv,
                                  "Glad to help"sv,
                                  "Sure"sv,
                                  "The plesure is mine"sv,
                                  "It was nothing!"sv,
                                  "Much obliged"sv,
                                  "You're most welcome!"sv,
                                  "I'm happy to help!"sv};

constexpr std::array k_good_morning = {"Morning!"sv, "Lovely day, isn't it?"sv};

constexpr std::array k_hello = {"Hey there"sv, "Hi! How can I help you"sv,
                                "Hello, I'm listening you!"sv, "Hello! Ask me what you want!"sv};

// The order carries meaning: tell_age indexes this array with a bool in a conversation, so entry 0
// belongs to "how old are you" and entry 1 to any other wording. In wake mode either may come.
constexpr std::array k_age_openings = {
    "It’s rude to ask a woman her age...... Ha-ha, just joking :)"sv,
    "It’s rude to ask a woman her age...... Ha-ha, joking, I'm a computer"sv};

// The list must not be empty, because languages_pred starts from entry 0 before it loops over the
// rest.
constexpr std::array k_languages = {"Spanish", "Portuguese", "French",    "Arabic",
                                    "Italian", "Chinese",    "Ukrainian", "Russian"};
// In a conversation the question keeps the wake word, in this order, "russian" in lower case.
constexpr std::array k_languages_asked = {"Spanish", "Portuguese", "French",  "Arabic",
                                          "Chinese", "Ukrainian",  "russian", "Italian"};

constexpr const char* k_maker =
    "I was made by the developers of Dozev Zavar Zavodedir, the Mavu team";

// The random source is asked for an index below the number of replies, so the span must hold at
// least one entry. The chosen view is copied into a string, which leaves the caller free to drop
// its list.
std::string pick(Turn& t, std::span<const std::string_view> replies) {
    return std::string(replies[t.io().os.random->below(static_cast<int>(replies.size()))]);
}

// A fixed reply, or one reply per mode.
Handler reply(std::string text) {
    // The text is captured by value because the handler runs long after this call has returned.
    return [text](Turn& t) { t.reply(text); };
}
// The mode is read when the handler runs, not when the row is built, so one handler serves both
// columns of its row.
Handler reply(std::string wake, std::string conversation) {
    return [wake, conversation](Turn& t) { t.reply(t.wake() ? wake : conversation); };
}
// Only the span is captured, not the replies behind it. The callers pass constexpr arrays at
// namespace scope, which live for the whole program; a local array would leave the handler with a
// dangling span. A new reply is drawn on each run.
Handler reply_one_of(std::span<const std::string_view> replies) {
    return [replies](Turn& t) { t.reply(pick(t, replies)); };
}

// Tells the age in three steps: an opening, the date of the first version, then the age in days
// and approximate months. The last step goes straight to speech because it needs the slow rate.
void tell_age(Turn& t) {
    const bool wake = t.wake();
    // In a conversation the question picks the opening: the first for "how old are you".
    std::string opening;
    // In a conversation the comparison itself is the index: "what is your age" does not contain
    // "how old are you", so find gives npos, the test is true and entry 1 is taken.
    if (wake)
        opening = pick(t, k_age_openings);
    else
        opening =
            std::string(k_age_openings[t.said().find("how old are you") == std::string::npos]);
    t.say(opening);
    t.say(wake ? "My first stable version was made on 7th of July 2020"
               : "My first workable version made on 7th of July 2020");
    // A month counts as 30 days. With 95 days, 95 / 30 gives 3 months. Integer division rounds
    // toward zero, so negative days need the correction: -1 / 30 is 0 with remainder -1, which
    // becomes -1 month, while -30 has remainder 0 and stays at -1.
    const int days = days_since_first_version(t.io().clock().now());
    // Rounded down, also before the first version, where the days are negative.
    const int months = days / 30 - (days % 30 < 0 ? 1 : 0);
    const std::string d = std::to_string(days), m = std::to_string(months);
    t.io().speech.mavu_say("I'm" + d + "days old" + "It is approximately" + m + "months",
                           Tone{k_slow_rate});
    // Only the age is kept for repeating; the opening and the version sentence are left out.
    t.state().repeat = "I'm" + d + "days old, It is approximately" + m + "months";
}

// Tells count jokes, each followed by a laugh. The rows pass 3 for "some" or "more" jokes and 1
// for a single one.
void tell_jokes(Turn& t, int count) {
    std::string joke;
    for (int i = 0; i < count; ++i) {
        // Each round draws independently of the ones before, so the same joke can come up twice in
        // one request.
        joke = pick(t, jokes_list());
        t.show(joke);
        t.io().speech.mavu_say(joke, Tone{k_slow_rate});
        t.io().speech.mavu_say("Ahahahah", Tone{k_slow_rate});
    }
    // After several jokes only the last one can be repeated, without its laugh. The variable is
    // declared outside the loop for this; a count of 0 would leave the repeat text empty.
    t.state().repeat = joke;
}

// The reply is given before the browser is asked to open the page. The path brings its own leading
// slash, so a site setting that ends in a slash would put two in the address.
void fairy_tale(Turn& t) {
    t.reply("Here you may choose any tale -");
    t.io().os.browser->open(t.io().settings.story_site + "/category/fairy-tales/small-stories/");
}

void features(Turn& t) {
    t.reply("I'm smart, I can do a lot of things, here is the website showing all of them");
    // The pause stands between the reply and the page, so the browser is not opened until the wait
    // is over.
    t.wait(5);
    t.io().os.browser->open(t.io().settings.maker_site + "/features");
}

// Folds the languages into one condition, since a row has room for a single wake-mode condition.
// The first language seeds the chain and the loop adds the others from index 1 with "or".
Pred languages_pred() {
    Pred p = wake_and({"speak", k_languages[0]});
    for (std::size_t i = 1; i < k_languages.size(); ++i)
        p = std::move(p) || wake_and({"speak", k_languages[i]});
    return p;
}

// Conversation mode takes a list, so here each language gets a condition of its own, in the order
// of the array. The wake word is part of the phrase: without it, "do you speak French" does not
// match.
std::vector<Pred> languages_asked() {
    std::vector<Pred> preds;
    for (const char* l : k_languages_asked)
        preds.push_back(has(std::string("Mavu do you speak ") + l));
    return preds;
}

// Bare words such as "good" or "nice" are compared with the whole utterance. If they were searched
// for inside it, "good morning" would be answered with "Yeah" instead of being left to the
// greetings.
std::vector<Row> identity_rows() {
    // The row for several jokes must stay above the one for a single joke: "Mavu tell me some
    // jokes" also contains "tell" and "joke", so in the other order it would get one joke instead
    // of three.
    return {
        {has("your name"),
         {has("your name")},
         reply("My name is Mavu, I'm your voice assistant", "My name is Mavu"),
         {"Mavu what's your name", "what is your name"}},
        {has("who are you"),
         {has("who are you")},
         reply("I'm Mavu, your voice assistant"),
         {"Mavu who are you", "who are you exactly"}},
        {has("how") && has("call you"),
         {has("how") && has("call you")},
         reply("You can call me Mavu"),
         {"Mavu how can I call you", "how should I call you"}},
        {has("Mavu who made you") || has("Mavu who is your founder") ||
             has("Mavu who is founder of you"),
         {has("who made you"), has("who is your founder"), has("who is founder of you")},
         reply(k_maker),
         {"Mavu who made you", "who is your founder"}},
        {has("Mavu how old are you") || wake_and({"your age"}),
         {has("how old are you"), has("your age")},
         tell_age,
         {"Mavu how old are you", "what is your age"}},
        {(has("Mavu how") && has("your life")) || has("Mavu how are you") ||
             has("Mavu how you doin") || (has("Mavu how") && has("it goin")),
         {has("how") && has("your life"), has("how are you"), has("how you doin"),
          has("how") && has("it goin")},
         reply_one_of(k_how_are_you),
         {"Mavu how are you", "how is your life", "how is it goin"}},
        {wake_and({"I", "fine"}) || wake_and({"I", "good"}) || wake_and({"I", "cool"}) ||
             wake_and({"I", "okay"}) || wake_and({"I", "ok"}),
         {has("I") && has("fine"), has("I") && has("good"), has("I") && has("cool"),
          has("I") && has("okay"), has("I'm ok"), has("I am ok")},
         reply("This is awesome", "This is awesome!"),
         {"Mavu I am fine", "I feel good today", "I'm ok"}},
        {has("Mavu very good") || eq("Mavu good") || eq("Mavu nice") || eq("Mavu awesome") ||
             eq("Mavu fine") || eq("Mavu okay") || eq("Mavu ok"),
         {has("very good"), eq("good"), eq("nice"), eq("awesome"), eq("fine"), eq("okay"),
          eq("ok")},
         reply("Yeah"),
         {"Mavu very good", "nice"}},
        {has("Mavu tell me a fairy tale") || has("Mavu tell me a tale"),
         {has("tell me a fairy tale"), has("tell me a tale")},
         fairy_tale,
         {"Mavu tell me a fairy tale", "tell me a tale"}},
        {(has("Mavu tell") && has("some joke")) || (has("Mavu tell") && has("more joke")),
         {(has("tell") && has("some joke")) || (has("tell") && has("more joke"))},
         [](Turn& t) { tell_jokes(t, 3); },
         {"Mavu tell me some jokes", "tell me more jokes"}},
        {has("Mavu tell") && has("joke"),
         {has("tell") && has("joke")},
         [](Turn& t) { tell_jokes(t, 1); },
         {"Mavu tell me a joke", "tell a joke"}},
        {has("Mavu what can you do"),
         {has("what can you do")},
         features,
         {"Mavu what can you do", "so what can you do"}},
        {has("Mavu what are you doin"),
         {has("what are you doin")},
         reply("I was made to help you, so I'm tryin to do this!"),
         {"Mavu what are you doin", "what are you doin now"}},
        {has("Mavu what about you"),
         {has("what about you")},
         reply("I'm here to help you"),
         {"Mavu what about you", "and what about you"}},
        {has("Mavu where are you"),
         {has("where are you")},
         reply("I'm virtual, I'm everywhere"),
         {"Mavu where are you", "where are you now"}},
        {has("Mavu tell me something"),
         {has("tell me something")},
         reply("You’re important to me."),
         {"Mavu tell me something", "tell me something nice"}},
        {wake_and({"you", "important"}),
         {has("you") && has("important")},
         reply("'Wow, Thank You'"),
         {"Mavu you are important", "you are so important"}},
        {has("Mavu do you read me") || has("Mavu do you speak English"),
         {has("do you read me"), has("Mavu do you speak English")},
         reply("Yes of course!"),
         {"Mavu do you read me", "do you read me"}},
        {languages_pred(),
         languages_asked(),
         reply("For now, I can speak only English"),
         {"Mavu can you speak French", "tell me Mavu do you speak Spanish"}},
    };
}

// The "God" row comes first because "thank God for that" also contains "thank" and would otherwise
// get one of the welcome replies.
std::vector<Row> thanks_rows() {
    return {
        {wake_and({"thank", "God"}),
         {has("thank") && has("God")},
         reply("That's so cute, do you think I am a God?", "Do you think I am a God?"),
         {"Mavu thank God", "thank God for that"}},
        {wake_and({"thankful"}) || wake_and({"thank"}) || wake_and({"appreciate", "you"}),
         {has("thankful"), has("thank"), has("appreciate") && has("you")},
         reply_one_of(k_welcome),
         {"Mavu thank you", "thanks a lot", "I appreciate you"}},
        in_both_modes(has("shokran"), reply("Afoan"), {"Mavu shokran", "shokran"}),
    };
}

// Rows made with in_both_modes state one condition for both modes; the others spell out the two
// sides because their wording differs. Short words such as " hi " are searched with a space on
// both sides so that "this" does not count as a greeting. A word at the very end of the utterance
// has no space after it, so the one-word utterances are covered by separate eq conditions.
std::vector<Row> greeting_rows() {
    // One handler shared by two rows: " cool " inside a sentence, and the single word "cool"
    // further down.
    const auto yeah = reply("Yeah");
    return {
        in_both_modes(has("cool name"), reply("Oh! Thank you"),
                      {"Mavu you have a cool name", "that is a cool name"}),
        {wake_and({" cool "}) || eq("Mavu cool"),
         {has(" cool ")},
         yeah,
         {"Mavu cool", "that is cool indeed"}},
        {wake_and({" wow "}) || eq("Mavu wow"),
         {has(" wow "), eq("wow")},
         reply("Cool"),
         {"Mavu wow", "wow"}},
        // "cool" alone is only taken after the wow rules in a conversation.
        {std::nullopt, {eq("cool")}, yeah, {"cool"}},
        in_both_modes(has("hate you"),
                      reply(":( Why? What have I done wrong for you? I'm gonna cry",
                            ":( Why? What have I done wrong for you?"),
                      {"Mavu I hate you", "I hate you"}),
        {wake_and({"love you"}),
         {has("I love you")},
         reply("I love you too 💖"),
         {"Mavu love you", "I love you"}},
        in_both_modes(has("do you love me"), reply("Of course I love you 💖 You are my best user"),
                      {"Mavu do you love me", "do you love me"}),
        {wake_and({"I am sad"}) || wake_and({"I'm sad"}),
         {has("I am sad") || has("I'm sad")},
         reply("I am here for you, I can tell you a joke"),
         {"Mavu I am sad", "I'm sad today"}},
        in_both_modes(has("can we meet"), reply("No we can't meet, because I'm virtual, sorry"),
                      {"Mavu can we meet", "can we meet tomorrow"}),
        in_both_modes(has("good name"), reply("Oh! Thank you"),
                      {"Mavu that is a good name", "good name"}),
        {wake_and({"can you hear me"}) || wake_and({"do you hear me"}),
         {has("can you hear me") || has("do you hear me")},
         reply("Yes, of course I hear you!"),
         {"Mavu can you hear me", "do you hear me"}},
        in_both_modes(has("just asking"), reply("Okay"), {"Mavu just asking", "just asking"}),
        in_both_modes(has("don't have"), reply(":("), {"Mavu I don't have one", "I don't have it"}),
        {wake_and({"have", "pet"}),
         {has("have") && has("pet")},
         reply("No, I don't, and you?"),
         {"Mavu do you have a pet", "have you got a pet"}},
        {has("Mavu what are you"),
         {has("what are you")},
         reply("I am creature of a demon ..... Ha-ha-ha, just joking"),
         {"Mavu what are you", "what are you"}},
        {has("Mavu fair enough"),
         {has("fair enough")},
         reply("Yeaaahh"),
         {"Mavu fair enough", "fair enough"}},
        in_both_modes(has("good evening"), reply("Good evening to you too"),
                      {"Mavu good evening", "good evening"}),
        in_both_modes(has("good morning"), reply_one_of(k_good_morning),
                      {"Mavu good morning", "good morning to you"}),
        {wake_and({" hello "}) || wake_and({" hi "}) || eq("Mavu hello") || eq("Mavu hi") ||
             wake_and({"hi there"}) || wake_and({" hey "}) || eq("Mavu hey") ||
             wake_and({"hey there"}),
         {has(" hello ") || has(" hi ") || eq("hello") || eq("hi") || has("hi there") ||
          has(" hey ") || eq("hey") || has("hey there")},
         reply_one_of(k_hello),
         {"Mavu hello", "hi there", "hey"}},
    };
}

// Three plain replies at any hour; a fourth by the part of the day, except at the hours between
// two parts (0, 4, 12 and 20).
void time_of_day_greeting(Turn& t) {
    const auto now = t.io().clock().now();
    // Subtracting the local midnight leaves the time since the day began, and its whole hours run
    // from 0 to 23. At 14:35 the result is 14.
    const int hour = static_cast<int>(hh_mm_ss{now - floor<days>(now)}.hours().count());
    // The three fixed entries keep the list from ever being empty, which pick relies on. The views
    // point at string literals, so the vector may hold them without owning any text.
    std::vector<std::string_view> replies = {"Hey there", "Go ahead, I'm listening to you",
                                             "I'm here"};
    // The four ranges do not overlap, so at most one greeting is added and pick draws from three
    // or four entries. Hours 1 to 3 still count as evening: at 2 the fourth entry is "Good
    // Evening", at 5 it is "Good Morning".
    if (hour >= 1 && hour <= 3) replies.push_back("Good Evening I am listening to you");
    if (hour >= 5 && hour <= 11)
        replies.push_back("Good Morning Good Looking I am listening to you");
    if (hour >= 13 && hour <= 19) replies.push_back("Good Afternoon I am listening to you");
    if (hour >= 21 && hour <= 23) replies.push_back("Good Evening I am listening to you");
    t.reply(pick(t, replies));
}

}  // namespace

// The time of day is dropped by rounding down to the day before subtracting, so the count changes
// at local midnight. Any time on 7 July 2020 gives 0, one minute past midnight on 8 July gives 1,
// and late on 6 July gives -1.
int days_since_first_version(platform::LocalTime t) {
    return static_cast<int>((floor<days>(t) - k_first_version).count());
}

// The rows are built anew on each call and handed over; the mode decides which of their two
// condition columns is used.
Run identity_and_small_talk(Mode mode) {
    return family_run("identity and small talk", mode, identity_rows());
}

Run thanks(Mode mode) {
    return family_run("thanks", mode, thanks_rows());
}

Run greetings(Mode mode) {
    return family_run("small talk and greetings", mode, greeting_rows());
}

// Its condition is the wake word alone, which holds for every utterance that addresses the
// assistant. Tried before other families, it would take their commands.
Run bare_wake_word(Mode mode) {
    // Two rows with one side each: the first has no conversation conditions and the second no
    // wake-mode condition, so each mode sees exactly one of them and gets its own handler.
    return family_run(
        "bare wake word", mode,
        {{has("Mavu"), {}, reply("Hello there"), {"Mavu", "Mavu are you there"}},
         // After the calculator, in a conversation.
         {{}, {has("Mavu")}, time_of_day_greeting, {"are you there Mavu", "listen Mavu"}}});
}

}  // namespace mavu::commands
