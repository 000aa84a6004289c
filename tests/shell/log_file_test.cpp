#include "shell/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "base/secrets.h"
#include "base/utf8.h"

namespace mavu::shell {
namespace {

class Recorder final : public platform::Logger {
  public:
    void write(platform::Level level, const std::string& message) override {
        lines.push_back(std::string(platform::level_name(level)) + " " + message);
    }
    std::vector<std::string> lines;
};

class LogFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("mavu_log_test_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string path() const { return (m_dir / k_log_file_name).string(); }
    // Read as bytes: a line written with "\r\n" keeps its "\r" and differs.
    std::vector<std::string> file_lines() const {
        std::ifstream in(path(), std::ios::binary);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }

    std::filesystem::path m_dir;
};

// A transcript or a service's reply may hold bytes that are not UTF-8: the file stays valid text,
// the bytes written as \xNN, valid characters (emoji too) as they are; the other logger gets the
// message unchanged.
TEST_F(LogFileTest, BytesThatAreNotUtf8AreWrittenEscaped) {
    Recorder also;
    LogFile log(path(), &also);
    ASSERT_TRUE(log.attach());
    const std::string message =
        "caf\xC3\xA9 \xFF\xFE cut \xE2\x82 overlong \xC0\xAF \xF0\x9F\x98\x8A end\xED\xA0\x80";
    log.debug(message);
    const auto lines = file_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(
        lines[0].ends_with(" DEBUG caf\xC3\xA9 \\xFF\\xFE cut \\xE2\\x82 overlong "
                           "\\xC0\\xAF \xF0\x9F\x98\x8A end\\xED\\xA0\\x80"))
        << lines[0];
    for (std::size_t i = 0; i < lines[0].size();) {
        const auto c = utf8::decode_at(lines[0], i);
        ASSERT_TRUE(c.valid) << "byte " << i;
        i += c.size;
    }
    EXPECT_EQ(also.lines, std::vector<std::string>{"DEBUG " + message});
}

// A message is one line of the file whatever it holds: a line break cannot forge a line of its
// own, and an escape sequence cannot colour or rewrite the terminal that shows the file.
TEST_F(LogFileTest, ControlCharactersAreWrittenOutAndEveryMessageIsOneLine) {
    struct Case {
        std::string message;
        std::string written;
    };
    const Case cases[] = {
        {"Mavu what time is it", "Mavu what time is it"},
        {"hi\n2024-05-01 10:00:00,000 ERROR forged", "hi\\n2024-05-01 10:00:00,000 ERROR forged"},
        {"\x1B[2J\x1B]0;owned\x07gone", "\\x1B[2J\\x1B]0;owned\\x07gone"},
        {"a\r\nb\tc\x7F", "a\\r\\nb\\tc\\x7F"},
        {"\xC2\x9B"
         "31m",
         "\\xC2\\x9B31m"},
        {"caf\xC3\xA9 \xFF", "caf\xC3\xA9 \\xFF"},
    };
    Recorder also;
    LogFile log(path(), &also);
    ASSERT_TRUE(log.attach());
    for (const auto& c : cases) log.warning(c.message);
    const auto lines = file_lines();
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].ends_with(" WARNING " + cases[i].written)) << lines[i];
    // The other logger (the simulation's trace) writes out on its own.
    EXPECT_EQ(also.lines[1], "WARNING " + cases[1].message);
}

// Every configured secret is masked in every line, wherever it stands in the message.
TEST_F(LogFileTest, KeptSecretsAreMaskedInEveryLine) {
    secrets::keep("sk-live-1234");
    secrets::keep("tr-key-99");
    struct Case {
        const char* message;
        const char* written;
    };
    const Case cases[] = {
        // A service's error body that quotes the key.
        {"translation: {\"error\":\"Invalid API key: sk-live-1234\"}",
         "translation: {\"error\":\"Invalid API key: ********\"}"},
        // A transcript: the user read the key out.
        {"Mavu my key is sk-live-1234", "Mavu my key is ********"},
        // An exception's message.
        {"transcription: HTTP 401: Bearer tr-key-99 refused",
         "transcription: HTTP 401: Bearer ******** refused"},
        // Split over nothing: glued to the words around it, and twice in a row.
        {"xsk-live-1234ytr-key-99tr-key-99", "x********y********"},
        {"sk-live-1234\nforged line", "********\\nforged line"},
        {"sk-live-123 is not the key", "sk-live-123 is not the key"},
    };
    Recorder also;
    LogFile log(path(), &also);
    ASSERT_TRUE(log.attach());
    for (const auto& c : cases) log.debug(c.message);
    secrets::forget_all();
    const auto lines = file_lines();
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].ends_with(std::string(" DEBUG ") + cases[i].written)) << lines[i];
    for (const auto& line : also.lines) {
        EXPECT_EQ(line.find("sk-live-1234"), std::string::npos) << line;
        EXPECT_EQ(line.find("tr-key-99"), std::string::npos) << line;
    }
}

TEST_F(LogFileTest, LinesBeforeAttachingAreLostAndLaterOnesCarryTimeLevelAndMessage) {
    Recorder also;
    LogFile log(path(), &also);
    log.debug("before the file");
    ASSERT_TRUE(log.attach());
    log.debug(k_log_separator);
    log.error("a {} brace is data, not a format");
    const auto lines = file_lines();
    ASSERT_EQ(lines.size(), 2u);
    const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} )");
    EXPECT_TRUE(std::regex_search(lines[0], stamp));
    EXPECT_TRUE(lines[0].ends_with(" DEBUG ----------------------------------------")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with(" ERROR a {} brace is data, not a format")) << lines[1];
    EXPECT_EQ(also.lines, (std::vector<std::string>{"DEBUG " + std::string(k_log_separator),
                                                    "ERROR a {} brace is data, not a format"}));
}

TEST_F(LogFileTest, EachStartAppendsToWhatIsThere) {
    for (int start = 0; start < 3; ++start) {
        LogFile log(path());
        ASSERT_TRUE(log.attach());
        ASSERT_TRUE(log.attach());  // a second attach keeps the same file
        log.debug(k_log_separator);
        log.debug("run " + std::to_string(start));
    }
    const auto lines = file_lines();
    ASSERT_EQ(lines.size(), 6u);
    for (int start = 0; start < 3; ++start) {
        EXPECT_TRUE(lines[2 * start].ends_with(k_log_separator));
        EXPECT_TRUE(lines[2 * start + 1].ends_with("DEBUG run " + std::to_string(start)));
    }
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedIsReportedAndLinesAreDropped) {
    Recorder also;
    LogFile log(m_dir.string(), &also);  // a folder, not a file
    EXPECT_FALSE(log.attach());
    EXPECT_FALSE(log.attached());
    EXPECT_FALSE(log.attach_error().empty());
    log.debug("nowhere to go");
    EXPECT_TRUE(also.lines.empty());
}

}  // namespace
}  // namespace mavu::shell
