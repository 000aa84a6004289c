// The recogniser that is asked for, or typed lines when it cannot start: said once, on the
// terminal and in the log, and the assistant goes on with what is typed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/speech_input.h"
#include "support/scratch_cache_home.h"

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

// `mavu --build-language-model` with the cache folder of a scratch XDG_CACHE_HOME.
class BuildLanguageModel : public ::testing::Test {
  protected:
    mavu::testing::ScratchCacheHome m_cache_home{"mavu-build-model"};
    const std::filesystem::path& m_cache = m_cache_home.path();
};

#ifdef MAVU_TEST_WITH_SPHINX
TEST_F(BuildLanguageModel, BuildsIntoTheCacheFolderAndSaysWhere) {
    std::ostringstream out, err;
    EXPECT_EQ(build_language_model(out, err), 0) << err.str();
    const auto dir = (m_cache / "mavu" / "language-model").string();
    EXPECT_EQ(out.str().rfind("mavu: built the command language model from ", 0), 0u) << out.str();
    EXPECT_NE(out.str().find(" command phrases in " + dir + "\n"), std::string::npos) << out.str();
    EXPECT_TRUE(std::filesystem::exists(dir + "/command.arpa"));
    EXPECT_EQ(err.str(), "");
}

// A model that cannot be written is a failure of the build, not a build without the decoder.
TEST_F(BuildLanguageModel, AFolderThatCannotBeMadeIsSaid) {
    std::ofstream(m_cache.string()) << "a file where the cache folder would be";
    std::ostringstream out, err;
    EXPECT_EQ(build_language_model(out, err), 1);
    EXPECT_EQ(err.str().rfind("mavu: cannot build the command language model: ", 0), 0u)
        << err.str();
    EXPECT_EQ(out.str(), "");
}
#else
TEST_F(BuildLanguageModel, ABuildWithoutTheDecoderSaysSo) {
    std::ostringstream out, err;
    EXPECT_EQ(build_language_model(out, err), 1);
    EXPECT_EQ(err.str(), "mavu: this build has no offline recogniser (pocketsphinx)\n");
}
#endif

}  // namespace
}  // namespace mavu
