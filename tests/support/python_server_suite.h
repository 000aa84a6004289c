#pragma once
// A test suite that shares one stand-in service: started before its first test, stopped after
// its last, and each test fails at once when it did not start.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/python_server.h"

namespace mavu::testing {

/// Derive as `class T : public PythonServerSuite<T>` with a public
/// `static constexpr const char* k_script` naming the service's Python file.
template <typename Suite>
class PythonServerSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The service ends itself after 60 s of running, should the test not stop it.
        s_server = std::make_unique<PythonServer>(Suite::k_script, std::vector<std::string>{"60"});
    }
    static void TearDownTestSuite() { s_server.reset(); }
    void SetUp() override {
        ASSERT_FALSE(s_server->base().empty()) << "the stand-in service did not start";
    }

    static inline std::unique_ptr<PythonServer> s_server;
};

}  // namespace mavu::testing
