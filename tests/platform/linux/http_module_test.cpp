// The program opens the libcurl exchange at its first request, from ../lib/mavu beside itself.
// This test program is built into a folder of its own, where it plants a file of that name that
// is no library: a request must then fail as an HTTP error that names the cause, not crash or
// load anything from elsewhere.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "platform/net/http.h"

namespace mavu::platform::net {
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
    HttpRequest request;
    request.url = "http://127.0.0.1:9/";
    try {
        http_request(request);
        FAIL() << "the request went through without its module";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpFailure::Other);
        EXPECT_NE(std::string(e.what()).find("the HTTP module cannot be opened"), std::string::npos)
            << e.what();
    }
    // Asked again, it says the same rather than trying to open the file once more.
    EXPECT_THROW(http_stream(request, {}), HttpError);
}

}  // namespace
}  // namespace mavu::platform::net
