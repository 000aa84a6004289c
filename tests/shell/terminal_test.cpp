// The terminal of `mavu --console` and the desktop mode: the window's texts and the spoken
// replies as lines, outside text written out and secrets masked.

#include <gtest/gtest.h>

#include <sstream>

#include "base/secrets.h"
#include "shell/console.h"

namespace mavu {
namespace {

TEST(TerminalTest, EveryTextIsOneLineWithNothingRawAndNoSecret) {
    secrets::keep("sk-live-1234");
    struct Case {
        const char* text;
        const char* printed;
    };
    const Case cases[] = {
        {"Just say 'Mavu' or 'Hey Mavu'", "Just say 'Mavu' or 'Hey Mavu'"},
        // A reply of several lines (the whereabouts record) stays one line of the terminal.
        {"ip: 93.184.216.34\nhostname: host", "ip: 93.184.216.34\\nhostname: host"},
        {"Mavu: forged\rSaid: over", "Mavu: forged\\rSaid: over"},
        {"\x1B[2J\x1B[31mred\x1B]0;title\x07", "\\x1B[2J\\x1B[31mred\\x1B]0;title\\x07"},
        {"\xC2\x9B"
         "2J",
         "\\xC2\\x9B2J"},
        {"HTTP 401: key sk-live-1234 refused", "HTTP 401: key ******** refused"},
        {"Привет 😀 \xFF", "Привет 😀 \\xFF"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        Terminal terminal(out);
        terminal.display().show(c.text);
        terminal.display().said(c.text);
        EXPECT_EQ(out.str(), std::string("Output: ") + c.printed + "\nSaid: " + c.printed + "\n")
            << c.text;
    }
    secrets::forget_all();
}

}  // namespace
}  // namespace mavu
