// The caught exception's description on Windows: the type by its C++ name, the message of a
// std::exception, and the stack as addresses within their modules.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/current_exception.h"

namespace mavu_test {
struct Oddity {};
}  // namespace mavu_test

namespace mavu::platform {
namespace {

template <typename Thrown>
std::string described(Thrown thrown) {
    try {
        throw thrown;
    } catch (...) {
        return describe_current_exception();
    }
}

TEST(CurrentExceptionWin, NamesTheTypeAndMessageThenTheStack) {
    struct Case {
        std::string text;
        std::string starts;
    };
    const Case cases[] = {
        {described(std::runtime_error("the sound server is gone")),
         "std::runtime_error: the sound server is gone\n"},
        {described(std::out_of_range("index 7")), "std::out_of_range: index 7\n"},
        {described(42), "int\n"},
        {described(mavu_test::Oddity{}), "mavu_test::Oddity\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text.rfind(c.starts, 0), 0u) << c.text;
        const auto stack = c.text.find("\nStack where it was caught (innermost first):\n  0x");
        ASSERT_NE(stack, std::string::npos) << c.text;
        // The frames of this test program are named by its module and an offset.
        EXPECT_NE(c.text.find(".exe+0x", stack), std::string::npos) << c.text;
    }
}

}  // namespace
}  // namespace mavu::platform
