// The recogniser that is asked for, or typed lines when it cannot start: said once, on the
// terminal and in the log, and the assistant goes on with what is typed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "shell/speech_input.h"

namespace mavu {
namespace {

struct KeptLog final : platform::Logger {
    std::vector<std::string> lines;
    void write(platform::Level level, const std::string& message) override {
        lines.push_back(std::string(platform::level_name(level)) + " " + message);
    }
};

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(SpeechInput, RecogniserWithoutAMicrophoneGivesWayToTypedLines) {
    // No sound server: the microphone cannot be opened.
    ::setenv("PULSE_SERVER", "unix:/nonexistent/mavu-test-socket", 1);
    for (const char* kind : {"offline", "online", "no such recogniser"}) {
        Settings settings;
        settings.recogniser = kind;
        std::istringstream in("what is your name\n");
        std::ostringstream err;
        KeptLog log;
        const auto recogniser = make_recogniser(settings, in, err, log);
        ASSERT_TRUE(recogniser) << kind;
        const auto phrase = recogniser->listen();
        EXPECT_EQ(recogniser->recognise(phrase, "en-US"), "what is your name") << kind;
        const std::string said = "speech recognition (" + std::string(kind) + "): ";
        EXPECT_EQ(count_of(err.str(), said), 1u) << err.str();
        EXPECT_NE(err.str().find("type phrases on standard input instead"), std::string::npos);
        ASSERT_EQ(log.lines.size(), 1u) << kind;
        EXPECT_NE(log.lines[0].find(said), std::string::npos) << log.lines[0];
    }
}

}  // namespace
}  // namespace mavu
