// The recogniser made on a thread of its own while the window shows: the first listen waits for
// it and the window says so, then the wake prompt comes back; a recogniser that could not be
// made fails every listen with its reason.

#include "shell/recogniser_in_the_making.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/listening_loop.h"

namespace mavu {
namespace {

struct KeptDisplay final : platform::StatusDisplay {
    std::mutex lock;
    std::vector<std::string> lines;
    void show(const std::string& text) override { add("show " + text); }
    void said(const std::string& text) override { add("said " + text); }
    void microphone(double opacity) override { add("microphone " + std::to_string(opacity)); }
    void add(const std::string& line) {
        std::lock_guard hold(lock);
        lines.push_back(line);
    }
    std::vector<std::string> seen() {
        std::lock_guard hold(lock);
        return lines;
    }
};

struct OnePhrase final : platform::Recogniser {
    platform::Phrase listen() override { return {{}, 0, "what is your name"}; }
    std::string recognise(const platform::Phrase& phrase, const std::string&) override {
        return phrase.text;
    }
};

const std::vector<std::string> k_wait_shown = {
    std::string("show ") + k_getting_ready, "microphone " + std::to_string(0.1),
    std::string("show ") + k_wake_prompt, "microphone " + std::to_string(1.0)};

// The display is given before the listen (as the window is built before the first listen) or
// while the listen already waits.
TEST(RecogniserInTheMaking, AListenBeforeItIsReadyWaitsAndTheWindowSaysSo) {
    for (const bool display_first : {true, false}) {
        std::promise<void> gate;
        RecogniserInTheMaking making([opened = gate.get_future().share()] {
            opened.wait();
            return std::make_unique<OnePhrase>();
        });
        KeptDisplay display;
        if (display_first) making.show_waits_on(display);
        auto listened = std::async(std::launch::async, [&] { return making.listen(); });
        EXPECT_EQ(listened.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
        EXPECT_FALSE(making.ready());
        if (!display_first) making.show_waits_on(display);
        gate.set_value();
        const auto phrase = listened.get();
        EXPECT_EQ(making.recognise(phrase, "en-US"), "what is your name");
        EXPECT_TRUE(making.ready());
        EXPECT_EQ(display.seen(), k_wait_shown) << "display given first: " << display_first;
    }
}

TEST(RecogniserInTheMaking, OnceReadyAListenSaysNothingAboutWaiting) {
    RecogniserInTheMaking making([] { return std::make_unique<OnePhrase>(); });
    while (!making.ready()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    KeptDisplay display;
    making.show_waits_on(display);
    EXPECT_EQ(making.listen().text, "what is your name");
    EXPECT_TRUE(display.seen().empty());
}

TEST(RecogniserInTheMaking, ARecogniserThatCouldNotBeMadeFailsEveryListenWithItsReason) {
    RecogniserInTheMaking making(
        []() -> std::unique_ptr<platform::Recogniser> { throw std::runtime_error("no model"); });
    for (int i = 0; i < 2; ++i) {
        try {
            making.listen();
            FAIL() << "a listen went through without a recogniser";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "no model");
        }
    }
}

}  // namespace
}  // namespace mavu
