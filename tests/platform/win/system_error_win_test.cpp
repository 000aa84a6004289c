// Failed Windows calls as exceptions (the call, the system's message, the code), and the local
// clock's distance from UTC as the C runtime gives it, checked against the system's own.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "platform/clock_std.h"
#include "platform/local_offset.h"
#include "platform/win/system_error.h"

namespace mavu::platform::win {
namespace {

TEST(SystemErrorWin, NamesTheCallWithTheSystemsMessageAndTheCode) {
    struct Case {
        long code;
        const char* code_text;
    };
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, "(error 2)"},
        {ERROR_ACCESS_DENIED, "(error 5)"},
        {static_cast<long>(E_INVALIDARG), "(error 0x80070057)"},
    };
    for (const auto& c : cases) {
        // The message is the system's own text, in its language, without its line break.
        const std::string message = system_message(c.code);
        EXPECT_NE(message, "unknown error") << c.code;
        EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << message;
        const SystemError e("OpenThing", c.code);
        EXPECT_EQ(e.what(), "OpenThing: " + message + " " + c.code_text);
        EXPECT_EQ(e.code(), c.code);
    }
    EXPECT_EQ(SystemError("X", 0x7FFFFF01).what(),
              std::string("X: unknown error (error 2147483393)"));
}

TEST(SystemErrorWin, LastErrorAndHresultChecksThrowOnlyOnFailure) {
    SetLastError(ERROR_INVALID_HANDLE);
    try {
        throw_last_error("CloseHandle");
    } catch (const SystemError& e) {
        EXPECT_EQ(e.code(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(std::string(e.what()).rfind("CloseHandle: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(check_hresult(S_OK, "a"), S_OK);
    EXPECT_EQ(check_hresult(S_FALSE, "a"), S_FALSE);
    EXPECT_THROW(check_hresult(E_FAIL, "a"), SystemError);
}

// The offset the system itself gives for now: local minus UTC wall time.
std::chrono::seconds system_offset_now() {
    SYSTEMTIME utc{}, local{};
    GetSystemTime(&utc);
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    FILETIME fu{}, fl{};
    SystemTimeToFileTime(&utc, &fu);
    SystemTimeToFileTime(&local, &fl);
    const auto ticks = [](FILETIME f) {
        return (static_cast<long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
    };
    return std::chrono::seconds((ticks(fl) - ticks(fu)) / 10'000'000);
}

TEST(LocalOffsetWin, TheClocksLocalTimeIsTheSystemsLocalTime) {
    const auto expected = system_offset_now();
    EXPECT_EQ(local_utc_offset(std::time(nullptr)), expected);
    StdClock clock;
    const auto local = clock.now().time_since_epoch();
    const auto utc = std::chrono::system_clock::now().time_since_epoch();
    const auto off =
        std::chrono::duration_cast<std::chrono::milliseconds>(local - utc - expected).count();
    EXPECT_LT(std::abs(off), 2000);
}

}  // namespace
}  // namespace mavu::platform::win
