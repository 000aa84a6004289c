#include "commands/phrase_rules.h"

#include <charconv>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/keys.h"
#include "core/turn.h"

namespace mavu::commands {
namespace {

// Keeps empty parts: "a||b" gives "a", "" and "b", and an empty text gives one empty part, so the
// result has at least one element. The parts are views into text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

Pred term(std::string_view t) {
    // The length test is needed because substr(1) on an empty view throws std::out_of_range, which
    // would replace the std::invalid_argument promised to callers.
    const auto bare = t.substr(t.empty() ? 0 : 1);
    if (t.starts_with('=') && !bare.empty()) return eq(std::string(bare));
    if (t.starts_with('^') && !bare.empty()) return starts(std::string(bare));
    // A lone "=" or "^" ends up here too, since its phrase is empty.
    if (t.empty() || t.starts_with('=') || t.starts_with('^'))
        throw std::invalid_argument("empty phrase in a rule predicate");
    return has(std::string(t));
}

struct Step {
    enum Kind { Hotkey, Press, Wait, Type } kind;
    std::vector<std::string> keys;
    std::string text;
    double seconds = 0;
};

// The verb ends at the first space and the rest is the argument, further spaces included, so "type
// hello world" types both words.
Step parse_step(std::string_view s) {
    const auto space = s.find(' ');
    const auto verb = s.substr(0, space);
    const std::string arg(space == std::string_view::npos ? "" : s.substr(space + 1));
    if (verb == "hotkey" || verb == "press") {
        Step step{verb == "hotkey" ? Step::Hotkey : Step::Press, {}, {}, 0};
        for (auto k : split(arg, ',')) step.keys.push_back(key_name(k));
        if (step.kind == Step::Press && step.keys.size() != 1)
            throw std::invalid_argument("press takes one key: " + std::string(s));
        return step;
    }
    if (verb == "wait") {
        double seconds = 0;
        const auto [p, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), seconds);
        // The number must use up the whole argument: "0.5" passes, while "0.5s" stops at the "s"
        // and is rejected.
        if (ec != std::errc() || p != arg.data() + arg.size())
            throw std::invalid_argument("bad wait: " + std::string(s));
        return Step{Step::Wait, {}, {}, seconds};
    }
    if (verb == "type") return Step{Step::Type, {}, arg, 0};
    throw std::invalid_argument("unknown key step: " + std::string(s));
}

// Steps are cut at a semicolon followed by a space, so text to be typed cannot contain that pair.
// An empty action, or one that ends in the separator, yields an empty step, which parse_step
// rejects.
std::vector<Step> parse_steps(std::string_view action) {
    std::vector<Step> steps;
    std::size_t start = 0;
    while (start <= action.size()) {
        const auto at = action.find("; ", start);
        steps.push_back(
            parse_step(action.substr(start, at == std::string_view::npos ? at : at - start)));
        if (at == std::string_view::npos) break;
        start = at + 2;
    }
    return steps;
}

void perform(Turn& t, const std::vector<Step>& steps) {
    auto& keys = t.io().keys;
    for (const auto& s : steps) {
        switch (s.kind) {
            case Step::Hotkey:
                // A hotkey of one key goes through the same facade as a press; only real chords
                // are sent to the platform input directly.
                if (s.keys.size() == 1)
                    keys.press(s.keys[0]);
                else
                    t.io().os.input->hotkey(s.keys);
                break;
            case Step::Press:
                keys.press(s.keys[0]);
                break;
            case Step::Wait:
                t.wait(s.seconds);
                break;
            case Step::Type:
                t.io().speech.mavu_write(s.text);
                break;
        }
    }
}

// The two modes may press different keys and say different things.
Handler key_handler(const KeyRow& row) {
    // Copies of the handler share one constant step list, and without a separate conversation
    // action both modes point to the same list. The replies are copied into strings, so the
    // handler does not depend on the row's views.
    auto wake = std::make_shared<const std::vector<Step>>(parse_steps(row.action));
    auto conversation =
        row.conversation_action.empty()
            ? wake
            : std::make_shared<const std::vector<Step>>(parse_steps(row.conversation_action));
    return [wake, conversation, wake_reply = std::string(row.reply),
            conversation_reply = std::string(
                row.conversation_reply.empty() ? row.reply : row.conversation_reply)](Turn& t) {
        perform(t, t.wake() ? *wake : *conversation);
        t.reply(t.wake() ? wake_reply : conversation_reply);
    };
}

}  // namespace

// The optionals stand for "nothing joined yet", so the first term starts a chain and later ones
// extend it. "A&B|C" builds A and B, then joins C as the alternative. Because split returns at
// least one part, both are filled when they are read.
Pred notation(std::string_view text) {
    std::optional<Pred> any;
    for (auto alternative : split(text, '|')) {
        std::optional<Pred> all;
        for (auto t : split(alternative, '&')) all = all ? std::move(*all) && term(t) : term(t);
        any = any ? std::move(*any) || std::move(*all) : std::move(*all);
    }
    return std::move(*any);
}

std::vector<Pred> notation_list(std::string_view text) {
    std::vector<Pred> preds;
    // Without this return, split would give one empty part and notation would throw, although an
    // empty cell validly means no rules.
    if (text.empty()) return preds;
    for (auto part : split(text, ';')) preds.push_back(notation(part));
    return preds;
}

std::vector<Row> key_rows(std::span<const KeyRow> rows) {
    std::vector<Row> out;
    for (const auto& row : rows) {
        Row& r = out.emplace_back();
        if (!row.wake.empty()) r.wake = notation(row.wake);
        r.conversation = notation_list(row.conversation);
        r.act = key_handler(row);
        for (const auto example : row.examples)
            if (!example.empty()) r.examples.emplace_back(example);
    }
    return out;
}

}  // namespace mavu::commands
