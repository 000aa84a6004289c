#include "shell/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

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
    std::vector<std::string> file_lines() const {
        std::ifstream in(path());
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
