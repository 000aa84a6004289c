#pragma once
// A microphone for the recognisers' tests: the phrases it is given, one per capture, and an
// error for check when it is to be one that cannot be opened.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/microphone.h"

namespace mavu::test {

class FakeMicrophone final : public platform::Microphone {
  public:
    explicit FakeMicrophone(int* checks, std::optional<std::string> open_error = std::nullopt)
        : m_checks(checks), m_open_error(std::move(open_error)) {}
    void check() override {
        ++*m_checks;
        if (m_open_error) throw platform::OsError(*m_open_error);
    }
    std::vector<std::int16_t> capture() override {
        if (m_open_error) throw platform::OsError(*m_open_error);
        if (phrases.empty()) throw platform::ListenerClosed{};
        auto phrase = std::move(phrases.front());
        phrases.pop_front();
        return phrase;
    }
    unsigned sample_rate() const override { return 16000; }

    std::deque<std::vector<std::int16_t>> phrases;

  private:
    int* m_checks;
    std::optional<std::string> m_open_error;
};

}  // namespace mavu::test
