#include "commands/web_shortcuts.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "base/url.h"
#include "core/text.h"
#include "core/turn.h"

namespace mavu::commands {
namespace {

using namespace std::string_view_literals;

// Fillers are removed in list order: the order decides what is left.
constexpr std::array k_address_fillers = {"Mavu"sv, "open"sv, "please"sv};
// Longer phrases precede the shorter ones they contain. With "search Twitter for cats" the first
// entry takes the whole lead-in and leaves the word cats; were "search" first, "Twitter for" would
// stay in the query.
constexpr std::array k_twitter_fillers = {
    "search Twitter for"sv, "search Twitter"sv, "search for"sv, "search"sv, "find"sv,
    "on Twitter"sv,         "with Twitter"sv,   "in Twitter"sv, "Mavu"sv};
// The same rule applies here: "search for recursion on stack overflow" loses "search for", then
// "on stack overflow". If the bare site name came earlier in the list, the "on" would be left
// behind and searched for.
constexpr std::array k_stack_overflow_fillers = {"search for"sv, "search"sv, "on stack overflow"sv,
                                                 "in stack overflow"sv, "stack overflow"sv};

// A page is a host setting plus a path. The host is a pointer to a member of Settings, so a table
// can name it before any settings object is at hand.
struct Page {
    // Names which setting holds the host; its text is read when the page is opened, not when the
    // row is built.
    std::string Settings::*host;
    // Appended to the host as it stands, so it brings its own leading slash, or is empty to open
    // the setting's address unchanged. The pointer is not owned: give it a string literal.
    const char* path;
};

// Joins host and path without adding a separator or encoding anything, so it is meant for the
// fixed paths of the tables and not for spoken text.
void open_page(Turn& t, const Page& page) {
    // The member access binds before the plus: the setting selected by page.host is fetched first,
    // then the path is added to a copy of it.
    t.io().os.browser->open(t.io().settings.*page.host + page.path);
}

// One page: in wake mode one rule (none when an earlier row covers it), in a conversation one
// rule per phrase, in order.
Row page_row(std::optional<Pred> wake, std::initializer_list<std::string_view> phrases, Page page,
             const char* reply, Examples examples) {
    return {std::move(wake), each_has(phrases),
            [page, reply](Turn& t) {
                t.reply(reply);
                open_page(t, page);
            },
            std::move(examples)};
}

// Whatever remains of the utterance after the fillers is taken as the host name. "Mavu open
// example .com please" loses its three fillers and then its blanks, which gives "example.com",
// spoken as "Opening example.com" and opened with https.
void open_address(Turn& t) {
    std::string site = t.said();
    remove_fillers(site, k_address_fillers);
    // std::remove only moves the kept characters to the front and returns the new end; erase then
    // cuts the tail. This must follow the filler removal, since it runs the words together and
    // "open" or "please" would no longer stand apart.
    site.erase(std::remove(site.begin(), site.end(), ' '), site.end());
    t.reply("Opening " + site);
    // The scheme is added here and the spoken part is encoded on its own, so the encoding does not
    // touch the "://".
    t.io().os.browser->open("https://" + url_component(site));
}

// Searches Twitter for the utterance without its command words. The fillers go through the turn
// first, unlike in the Stack Overflow search, which uses its list directly.
void search_twitter(Turn& t) {
    t.reply("Opening Twitter");
    std::string text = t.said();
    remove_fillers(text, t.fillers(k_twitter_fillers));
    // Only the query value is encoded; encoding the joined address would also change the "?" and
    // "=" that give it its form.
    t.io().os.browser->open(t.io().settings.twitter + "/search?q=" + url_component(text));
}

// Works on a copy of the utterance, as the other actions do, and sends what is left after the
// filler list as the query.
void search_stack_overflow(Turn& t) {
    std::string text = t.said();
    remove_fillers(text, k_stack_overflow_fillers);
    t.reply("Okay, searching on Stack Overflow");
    t.io().os.browser->open(t.io().settings.stack_overflow + "/search?q=" + url_component(text));
}

}  // namespace

Run web_address(Mode m) {
    return family_run("web address", m,
                      {{has("Mavu open") && has(".com"),
                        {has("open") && has(".com")},
                        open_address,
                        {"Mavu open github.com", "open wikipedia.com"}}});
}

Run social_sites(Mode m) {
    const Page discovery{&Settings::discord, "/guild-discovery"};
    const Page channels{&Settings::discord, "/channels/@me"};
    const Page pin_settings{&Settings::pinterest, "/settings"};
    const Page tiktok_for_you{&Settings::tiktok, "/foryou"};
    const Page tiktok_start{&Settings::tiktok, "/"};
    const auto reddit = [](std::string_view word) {
        return wake_and({word, "Reddit"}) || wake_and({word, "reddit"});
    };
    return family_run(
        "social sites", m,
        {
            page_row(wake_and({"explore", "discord"}),
                     {"explore on discord", "explore in discord", "explore with discord"},
                     discovery, "Opening Discord",
                     {"Mavu explore servers on discord", "explore on discord"}),
            page_row(wake_and({"servers", "discord"}),
                     {"servers on discord", "servers in discord", "discord servers"}, channels,
                     "Opening Discord", {"Mavu show my servers in discord", "my discord servers"}),
            page_row(wake_and({"discord"}), {"discord"}, channels, "Opening Discord",
                     {"Mavu open discord", "open discord please"}),
            page_row(wake_and({"setting", "Pinterest"}),
                     {"settings in Pinterest", "settings on Pinterest"}, pin_settings,
                     "Opening Pinterest",
                     {"Mavu open my settings on Pinterest", "settings in Pinterest"}),
            page_row(wake_and({"my profile", "Pinterest"}) || wake_and({"me ", "Pinterest"}) ||
                         wake_and({"I am ", "Pinterest"}) || wake_and({"I'm ", "Pinterest"}),
                     {"my profile in Pinterest", "my profile on Pinterest", "me in Pinterest",
                      "me on Pinterest", "I am on Pinterest", "I am in Pinterest",
                      "I'm on Pinterest", "I'm in Pinterest"},
                     {&Settings::pinterest, "/me"}, "Opening Pinterest",
                     {"Mavu show my profile on Pinterest", "my profile in Pinterest"}),
            page_row(wake_and({"following", "Pinterest"}),
                     {"followings in Pinterest", "following in Pinterest",
                      "followings on Pinterest", "following on Pinterest"},
                     {&Settings::pinterest, "/following"}, "Opening Pinterest",
                     {"Mavu show following on Pinterest", "following in Pinterest"}),
            page_row(std::nullopt, {"Pinterest setting", "Pinterest settings"}, pin_settings,
                     "Opening Pinterest", {"open Pinterest settings"}),
            page_row(wake_and({" Pinterest"}), {" Pinterest"}, {&Settings::pinterest, "/"},
                     "Opening Pinterest", {"Mavu open Pinterest", "open Pinterest"}),
            page_row(
                reddit("post"),
                {"post on Reddit", "post in Reddit", "create post Reddit", "create post on Reddit",
                 "create post in Reddit", "create post with Reddit", "create a post Reddit",
                 "create a post with Reddit", "create a post on Reddit", "create a post in Reddit",
                 "post on reddit", "post in reddit", "create post on reddit",
                 "create post in reddit", "create post with reddit", "create a post with reddit",
                 "create a post on reddit", "create a post in reddit"},
                {&Settings::reddit, "/submit"}, "Opening Reddit",
                {"Mavu create a post on Reddit", "post on reddit"}),
            page_row(reddit("message"),
                     {"message on Reddit", "message in Reddit", "messages on Reddit",
                      "messages in Reddit", "message on reddit", "message in reddit",
                      "messages on reddit", "messages in reddit"},
                     {&Settings::reddit, "/message/inbox"}, "Opening Reddit",
                     {"Mavu show my messages on Reddit", "messages in reddit"}),
            page_row(reddit("settings"), {"settings on Reddit", "settings in Reddit"},
                     {&Settings::reddit, "/settings"}, "Opening Reddit",
                     {"Mavu open settings on Reddit", "settings in Reddit"}),
            page_row(reddit("popular"), {"popular in Reddit", "popular on Reddit"},
                     {&Settings::reddit, "/r/popular/"}, "Opening Reddit",
                     {"Mavu what is popular on reddit", "popular on Reddit"}),
            page_row(wake_and({"Reddit"}) || wake_and({"reddit"}), {"Reddit", "reddit"},
                     {&Settings::reddit, "/"}, "Opening Reddit",
                     {"Mavu open Reddit", "open reddit"}),
            page_row(wake_and({"watch", "tiktok"}) || wake_and({"show", "tiktok"}) ||
                         wake_and({"watch", "TiK ToK"}) || wake_and({"show", "TiK ToK"}),
                     {"watch tiktok", "show tiktok"}, tiktok_for_you, "Opening TikTok",
                     {"Mavu watch tiktok", "show tiktok"}),
            page_row(wake_and({"tiktok"}) || wake_and({"TiK ToK"}), {"tiktok"}, tiktok_start,
                     "Opening TikTok", {"Mavu open TiK ToK", "open tiktok"}),
            page_row(std::nullopt, {"watch TiK ToK", "show TiK ToK"}, tiktok_for_you,
                     "Opening TikTok", {"watch TiK ToK"}),
            page_row(std::nullopt, {"TiK ToK"}, tiktok_start, "Opening TikTok", {"open TiK ToK"}),
            page_row(wake_and({"make", "tweet"}), {"make a tweet"},
                     {&Settings::twitter, "/compose/tweet"}, "Opening Twitter",
                     {"Mavu make a tweet", "make a tweet"}),
        });
}

Run social_search_sites(Mode m) {
    const Page friends{&Settings::facebook, "/friends"};
    const Page watch{&Settings::facebook, "/watch"};
    const Page groups{&Settings::facebook, "/groups/feed/"};
    const Page gaming{&Settings::facebook, "/gaming/"};
    const char* facebook = "Opening Facebook";
    return family_run(
        "twitter, facebook, instagram, freelancehunt, stack overflow", m,
        {
            {(has("Mavu search ") && has("Twitter")) || (has("Mavu find ") && has("Twitter")),
             {has("search ") && has("Twitter"), has("find ") && has("Twitter")},
             search_twitter,
             {"Mavu search Twitter for cats", "find cats on Twitter"}},
            page_row(wake_and({"Twitter"}), {"Twitter"}, {&Settings::twitter, "/home"},
                     "Opening Twitter", {"Mavu open Twitter", "open Twitter"}),
            page_row(wake_and({"my profile", "Facebook"}) || wake_and({"me", "Facebook"}) ||
                         wake_and({"I am ", "Facebook"}) || wake_and({"I'm ", "Facebook"}),
                     {"my profile in Facebook", "my profile on Facebook", "me in Facebook",
                      "me on Facebook", "I am on Facebook", "I am in Facebook", "I'm on Facebook",
                      "I'm in Facebook"},
                     {&Settings::facebook, "/me/"}, facebook,
                     {"Mavu show my profile on Facebook", "me on Facebook"}),
            page_row(wake_and({"Facebook", "friend"}), {"Facebook friends", "friends on Facebook"},
                     friends, facebook, {"Mavu show my Facebook friends", "Facebook friends"}),
            page_row(wake_and({"watch", "Facebook"}), {"watch on Facebook"}, watch, facebook,
                     {"Mavu watch videos on Facebook", "watch on Facebook"}),
            page_row(wake_and({"group", "Facebook"}), {"groups on Facebook", "Facebook groups"},
                     groups, facebook, {"Mavu open my groups on Facebook", "Facebook groups"}),
            page_row(wake_and({"gaming", "Facebook"}), {"games on Facebook", "gaming on Facebook"},
                     gaming, facebook, {"Mavu open gaming on Facebook", "games on Facebook"}),
            page_row(std::nullopt, {"friends in Facebook"}, friends, facebook,
                     {"my friends in Facebook"}),
            page_row(std::nullopt, {"watch in Facebook"}, watch, facebook, {"watch in Facebook"}),
            page_row(std::nullopt, {"groups in Facebook"}, groups, facebook,
                     {"groups in Facebook"}),
            page_row(std::nullopt, {"games in Facebook", "gaming in Facebook"}, gaming, facebook,
                     {"gaming in Facebook"}),
            page_row(wake_and({"Facebook"}), {"Facebook"}, {&Settings::facebook, "/"}, facebook,
                     {"Mavu open Facebook", "open Facebook"}),
            page_row(wake_and({"Direct"}) || wake_and({"messages", "Instagram"}),
                     {"Direct", "messages in Instagram"}, {&Settings::instagram, "/direct/inbox/"},
                     "Opening Direct in Instagram", {"Mavu open Direct", "messages in Instagram"}),
            page_row(wake_and({"explore", "insta"}) || wake_and({"explore", "Instagram"}),
                     {"explore on insta", "explore in insta", "explore with insta",
                      "explore in Instagram", "explore on Instagram", "explore with Instagram"},
                     {&Settings::instagram, "/explore/"}, "Opening Instagram",
                     {"Mavu explore Instagram", "explore on insta"}),
            page_row(wake_and({"insta"}) || wake_and({"Instagram"}), {"insta", "Instagram"},
                     {&Settings::instagram, "/"}, "Opening Instagram",
                     {"Mavu open Instagram", "open insta"}),
            page_row(wake_and({"freelance", "hunt"}) && has("message"), {"freelancehunt messages"},
                     {&Settings::freelancehunt, "/mailbox"}, "Okay, opening freelancehunt",
                     {"Mavu open freelance hunt messages", "freelancehunt messages"}),
            page_row(wake_and({"freelance", "hunt"}), {"freelancehunt"},
                     {&Settings::freelancehunt, "/my"}, "Okay, opening freelancehunt",
                     {"Mavu open freelance hunt", "open freelancehunt"}),
            {wake_and({"search", "stack overflow"}),
             {has("search") && has("stack overflow")},
             search_stack_overflow,
             {"Mavu search stack overflow for segfault", "search stack overflow for lambdas"}},
            page_row(wake_and({"stack overflow"}), {"stack overflow"},
                     {&Settings::stack_overflow, ""}, "Sure, opening Stack Overflow",
                     {"Mavu open stack overflow", "open stack overflow"}),
        });
}

}  // namespace mavu::commands
