/*
 * Translates a spoken phrase and speaks the result, or opens a translator page in the browser. The
 * translation rows choose a language by the words of the utterance; the handler they share strips
 * the command words, sends the rest to the translator, then speaks, shows and stores the answer.
 * For Russian and Ukrainian the speech voice, which later replies share, is switched for the
 * answer and set back afterwards. The site rows need no translation and only reply and open an
 * address taken from the settings.
 */
#include "commands/translation.h"

#include <array>
#include <span>
#include <string_view>

#include "base/bounded_text.h"
#include "core/text.h"
#include "core/turn.h"

namespace mavu::commands {
namespace {

using namespace std::string_view_literals;

// Translations are spoken a little slower than the other replies.
constexpr int k_translation_rate = 195;

// A phrase is at most 8 s of speech, some 150 characters; its translation may run to twice
// that. 500 characters (about 30 s at rate 195) keeps every real one whole and stops a
// service that answers with a book.
constexpr std::size_t k_translation_chars = 500;

// Removed in this order; without "into" for the first three languages, so "to Spanish" takes
// only the end of "into Spanish". Conversation mode stops before the final "Mavu".
constexpr std::array k_fillers = {"translate to Spanish"sv,
                                  "to Spanish"sv,
                                  "in Spanish"sv,
                                  "translate to Portuguese"sv,
                                  "to Portuguese"sv,
                                  "in Portuguese"sv,
                                  "translate to Chinese"sv,
                                  "to Chinese"sv,
                                  "in Chinese"sv,
                                  "translate into Russian"sv,
                                  "translate to Russian"sv,
                                  "into Russian"sv,
                                  "in Russian"sv,
                                  "to Russian"sv,
                                  "translate to Ukrainian"sv,
                                  "translate into Ukrainian"sv,
                                  "into Ukrainian"sv,
                                  "in Ukrainian"sv,
                                  "to Ukrainian"sv,
                                  "translate"sv,
                                  "Mavu"sv};

// The target language as the translator expects it, and whether the answer needs the Russian
// voice. The handlers keep a copy of this struct, so code has to point at text that outlives them,
// as the string literals in the rows do.
struct Language {
    const char* code;
    bool russian_voice;
};

// Changes the utterance in place: after this call t.said() holds only the phrase without its
// command words.
void translate(Turn& t, Language lang) {
    // For "translate cat to Russian" first "to Russian" and then "translate" go, which leaves
    // "cat". "into Russian" is listed before "to Russian", so no stray "in" stays behind.
    remove_fillers(t.said(), t.fillers(k_fillers));
    auto& speech = t.io().speech;
    // The translator is called before the voice is touched. If it throws, the English voice is
    // still selected and nothing has been spoken, shown or stored.
    const std::string translation =
        bounded_text(t.io().os.translator->translate(lang.code, t.said()), k_translation_chars);
    if (lang.russian_voice) speech.select_voice(t.io().settings.russian_voice);
    speech.mavu_say(translation, Tone{k_translation_rate});
    t.show(translation);
    // The selected voice stays in force for whatever is spoken next, so English has to be restored
    // for the replies that follow.
    if (lang.russian_voice) speech.select_voice(k_english_voice);
    t.state().repeat = translation;
}

// Makes the handler for one language; the language is captured by value because the handler
// outlives this call.
Handler translation_to(Language lang) {
    return [lang](Turn& t) {
        // A conversation lets the failure end it; a wake-mode request apologises and still
        // opens the conversation.
        if (!t.wake()) return translate(t, lang);
        try {
            translate(t, lang);
        } catch (const std::exception& e) {
            // The reason goes to the debug log only, and the user hears a fixed sentence.
            // Exceptions not derived from std::exception are not caught here.
            t.io().log().debug(e.what());
            t.say("I can not translate right now, try again");
        }
    };
}

// Russian and Ukrainian are also taken without "translate", so "Mavu how is good luck in Russian"
// works, while Spanish, Portuguese and Chinese need that word. An utterance that names two
// languages goes to the earlier row that fits.
std::vector<Row> translation_rows() {
    return {
        {has("Mavu translate") && has("Spanish"),
         {has("translate") && has("Spanish")},
         translation_to({"es", false}),
         {"Mavu translate good morning to Spanish", "translate thank you into Spanish"}},
        {has("Mavu translate") && has("Portuguese"),
         {has("translate") && has("Portuguese")},
         translation_to({"pt", false}),
         {"Mavu translate hello to Portuguese", "translate good night into Portuguese"}},
        {has("Mavu translate") && has("Chinese"),
         {has("translate") && has("Chinese")},
         translation_to({"zh", false}),
         {"Mavu translate water to Chinese", "translate my friend into Chinese"}},
        {(has("Mavu translate") && has("Russian")) || wake_and({"to Russian"}) ||
             wake_and({"in Russian"}),
         {has("translate") && has("Russian"), has("to Russian"), has("into Russian"),
          has("in Russian")},
         translation_to({"ru", true}),
         {"Mavu how is good luck in Russian", "translate cat to Russian",
          "what is thank you in Russian"}},
        {(has("Mavu translate") && has("Ukrainian")) || wake_and({"into Ukrainian"}) ||
             wake_and({"in Ukrainian"}) || wake_and({"to Ukrainian"}),
         {has("translate") && has("Ukrainian"), has("into Ukrainian"), has("in Ukrainian"),
          has("to Ukrainian")},
         translation_to({"uk", true}),
         {"Mavu translate apple into Ukrainian", "what is hello in Ukrainian"}},
    };
}

// The reply comes first, then the page opens.
Handler open_site(const char* reply, std::string (*address)(const Settings&)) {
    // The address is a function of the settings and is called when the command runs, so it is
    // built from the settings of that moment. The lambdas in the rows capture nothing, which is
    // what lets them convert to a plain function pointer.
    return [reply, address](Turn& t) {
        t.reply(reply);
        t.io().os.browser->open(address(t.io().settings));
    };
}

// "open translator" and "open Translate" are searched as whole phrases, so "open Google Translate"
// does not match the first row and reaches its own.
std::vector<Row> site_rows() {
    return {
        {wake_and({"open translator"}) || wake_and({"open Translate"}),
         {has("open translator"), has("open Translate")},
         open_site("Opening Translator", [](const Settings& s) { return s.translator_site; }),
         {"Mavu open translator", "open Translate please"}},
        {wake_and({"Google Translate"}) || wake_and({"Google translator"}),
         {has("Google Translate"), has("Google translator")},
         open_site("Opening Google Translate",
                   [](const Settings& s) { return s.google_translate + "/"; }),
         {"Mavu open Google Translate", "go to Google translator"}},
        {wake_and({"Bing Translate"}) || wake_and({"Bing translator"}),
         {has("Bing Translate"), has("Bing translator")},
         open_site("Opening Bing Translate",
                   [](const Settings& s) { return s.bing_translator + "/Translator"; }),
         {"Mavu open Bing Translate", "go to Bing translator"}},
    };
}

}  // namespace

Run translation(Mode mode) {
    return family_run("translation", mode, translation_rows());
}

Run translator_sites(Mode mode) {
    return family_run("translator sites", mode, site_rows());
}

}  // namespace mavu::commands
