// Kept secrets are hidden wherever they occur in a text that leaves the program.

#include "base/secrets.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace mavu {
namespace {

class SecretsTest : public ::testing::Test {
  protected:
    void TearDown() override { secrets::forget_all(); }
};

TEST_F(SecretsTest, EveryStretchAKeptValueCoversBecomesOneMask) {
    secrets::keep("sk-live-1234");
    secrets::keep("tr-5678");
    secrets::keep("");  // an unset key hides nothing
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"nothing secret here", "nothing secret here"},
        {"", ""},
        {"sk-live-1234", "********"},
        {"translation: HTTP 403: invalid api_key sk-live-1234 given",
         "translation: HTTP 403: invalid api_key ******** given"},
        {"{\"error\": \"key 'sk-live-1234' is revoked\"}",
         "{\"error\": \"key '********' is revoked\"}"},
        // Split over nothing: glued to other text, or back to back.
        {"keysk-live-1234end", "key********end"},
        {"sk-live-1234sk-live-1234", "********"},
        {"sk-live-1234 tr-5678", "******** ********"},
        {"tr-5678tr-5678 x", "******** x"},
        // The Said label shows the transcript in title case; a key in any case is the key.
        {"Say My Key Is Sk-Live-1234", "Say My Key Is ********"},
        {"SK-LIVE-1234 TR-5678", "******** ********"},
        // A piece of a secret is not the secret.
        {"sk-live-123", "sk-live-123"},
    };
    for (const auto& c : cases) EXPECT_EQ(secrets::masked(c.text), c.expected) << c.text;
}

TEST_F(SecretsTest, ASecretInsideAnotherOrOverlappingItLeavesNoPieceInView) {
    secrets::keep("abc");
    secrets::keep("xxabcxx");
    secrets::keep("cde");
    EXPECT_EQ(secrets::masked("1 xxabcxx 2"), "1 ******** 2");
    EXPECT_EQ(secrets::masked("1 abcde 2"), "1 ******** 2");
    EXPECT_EQ(secrets::masked("abc"), "********");
}

TEST_F(SecretsTest, NothingIsHiddenOnceForgottenAndKeepingIsSafeFromManyThreads) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([i] {
            const std::string value = "key-" + std::to_string(i);
            secrets::keep(value);
            for (int n = 0; n < 200; ++n)
                EXPECT_EQ(secrets::masked("[" + value + "]"), "[********]");
        });
    for (auto& t : threads) t.join();
    secrets::forget_all();
    EXPECT_EQ(secrets::masked("[key-1]"), "[key-1]");
}

}  // namespace
}  // namespace mavu
