// Opening addresses through the shell: a stand-in registered as the handler of http and https
// receives each address exactly as given; text that is not a web address starts nothing.

#include "platform/win/browser_win.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/win/utf16.h"
#include "win_test_support.h"

namespace mavu::platform::win {
namespace {

using test::RegistryValue;
using test::ScopedVariable;
using test::ScratchFolder;

// The stand-in's first argument once it has written it ("<bytes>:<text>\n" records, the
// folder first); empty when it did not run within 10 s.
std::string first_argument(const std::wstring& file) {
    for (int i = 0; i < 200; ++i) {
        const std::string text = test::read_file(file);
        if (!text.empty()) {
            // The search skips the folder's text by its length: in "6:C:\tmp\n" it starts at 6 + 1
            // = 7 and finds the newline at 8.
            const std::size_t folder_end = text.find('\n', std::stoul(text) + 1);
            // Addresses hold colons too, but the first one after the folder's record ends the
            // length; the text is then cut by that length.
            const std::size_t colon = text.find(':', folder_end + 1);
            const std::size_t size = std::stoul(text.substr(folder_end + 1));
            return text.substr(colon + 1, size);
        }
        Sleep(50);
    }
    return {};
}

TEST(WebAddress, OnlyHttpAndHttpsWithSomethingAfterThem) {
    struct Case {
        const char* text;
        bool web;
    };
    // Letter case in the scheme does not matter, but the text must begin with it: a leading blank,
    // httpx or a single slash is refused, as is a bare scheme.
    const Case cases[] = {
        {"https://www.google.com/search?q=top+movies&oq=top+movies", true},
        {"http://localhost:8080/mavu/turn-off-mavu/", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"Http://example.org", true},
        {"http://", false},
        {"https://", false},
        {"", false},
        {" https://example.org", false},
        {"file:///C:/Windows/System32/calc.exe", false},
        {"javascript:alert(1)", false},
        {"ms-settings:display", false},
        {"ftp://example.org", false},
        {"C:\\Windows\\notepad.exe", false},
        {"httpx://example.org", false},
        {"http:/example.org", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_web_address(c.text), c.web);
    }
}

class StandInBrowser : public ::testing::Test {
  protected:
    // Declaration order matters: m_output is made from m_folder, and m_file from m_output.
    // Destruction runs in reverse, so the registry values go before the folder.
    StandInBrowser()
        : m_folder(L"browser"),
          m_output(m_folder / L"echo.txt"),
          m_file(L"MAVU_ECHO_FILE", m_output),
          m_http(HKEY_CLASSES_ROOT, L"http\\shell\\open\\command", L"", handler()),
          m_https(HKEY_CLASSES_ROOT, L"https\\shell\\open\\command", L"", handler()) {}

    // The quotes around %1 keep the address one argument. Being static and using no member, this
    // can run while the constructor is still building members.
    static std::wstring handler() {
        return L"\"" + test::program_beside(L"mavu_argv_echo.exe") + L"\" \"%1\"";
    }

    ScratchFolder m_folder;
    std::wstring m_output;
    ScopedVariable m_file;
    RegistryValue m_http;
    RegistryValue m_https;
};

TEST_F(StandInBrowser, TheAddressReachesTheBrowserExactly) {
    const char* addresses[] = {
        "https://www.google.com/search?q=top+movies&oq=top+movies",
        "http://localhost:8080/mavu/turn-off-mavu/",
        "https://www.google.com/maps/dir/Paris/Caf%C3%A9%20de%20Flore",
        "https://twitter.com/search?q=%26%7C%5E%25%3C%3E%21",
    };
    ShellBrowser browser;
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        // Without this, first_argument would find the previous address's record and return it at
        // once.
        DeleteFileW(m_output.c_str());
        browser.open(address);
        EXPECT_EQ(first_argument(m_output), address);
    }
}

TEST_F(StandInBrowser, TextThatIsNotAWebAddressStartsNothing) {
    ShellBrowser browser;
    for (const char* text : {"file:///C:/Windows/System32/calc.exe", "javascript:alert(1)",
                             "ms-settings:display", "C:\\Windows\\notepad.exe", ""}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(browser.open(text), std::invalid_argument);
    }
    // A program started by mistake would need time to write, so an immediate look would prove
    // nothing.
    Sleep(500);
    EXPECT_TRUE(test::read_file(m_output).empty());
}

}  // namespace
}  // namespace mavu::platform::win
