// The program opens the libcurl exchange at its first request, and the offline recogniser and
// the audio backends when they are first used, from ../lib/mavu beside itself. This test program is
// built into a folder of its own, where it plants files of those names that are no libraries: each
// use must then fail with an error that names the cause, not crash or load anything from elsewhere.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "platform/native_recogniser.h"
#include "platform/net/http.h"

namespace mavu::platform {
namespace {

std::filesystem::path program_folder() {
    std::array<char, 4096> path{};
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    return std::filesystem::path(std::string(path.data(), n > 0 ? static_cast<std::size_t>(n) : 0))
        .parent_path();
}

TEST(HttpModule, AModuleThatIsNoLibraryFailsTheRequestWithItsReason) {
    const auto folder = program_folder() / ".." / "lib" / "mavu";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "libmavu_http_curl.so") << "not a library\n";
    net::HttpRequest request;
    request.url = "http://127.0.0.1:9/";
    try {
        net::http_request(request);
        FAIL() << "the request went through without its module";
    } catch (const net::HttpError& e) {
        EXPECT_EQ(e.kind(), net::HttpFailure::Other);
        EXPECT_NE(std::string(e.what()).find("the HTTP module cannot be opened"), std::string::npos)
            << e.what();
    }
    // Asked again, it says the same rather than trying to open the file once more.
    EXPECT_THROW(net::http_stream(request, {}), net::HttpError);
}

#ifdef MAVU_WITH_SPHINX_MODULE
TEST(OfflineRecogniserModule, AModuleThatIsNoLibraryFailsEachUseWithItsReason) {
    const auto folder = program_folder() / ".." / "lib" / "mavu";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "libmavu_sphinx.so") << "not a library\n";
    for (int use = 0; use < 2; ++use) {
        try {
            build_native_command_model({"hello"});
            FAIL() << "the model was built without its module";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(
                std::string(e.what()).find("the offline recogniser's module cannot be opened"),
                std::string::npos)
                << e.what();
        }
    }
    EXPECT_THROW(train_native_voice_from_folder("/nonexistent", {}), std::runtime_error);
}
#endif

#ifdef MAVU_WITH_AUDIO_MODULE
TEST(AudioModule, AModuleThatIsNoLibraryLeavesNoMicrophoneAndSaysWhy) {
    const auto folder = program_folder() / ".." / "lib" / "mavu";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "libmavu_audio.so") << "not a library\n";
    try {
        make_native_microphone();
        FAIL() << "a microphone was made without its module";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("the audio module cannot be opened"),
                  std::string::npos)
            << e.what();
    }
}
#endif

}  // namespace
}  // namespace mavu::platform
