#pragma once
// A clock for the Windows backends' tests: sleeps are not slept but written to a journal that
// the fakes of the same test write to as well, so one list shows the order of everything.

#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace mavu::platform::win::testing {

/// The calls of one test, in order, from every thread.
class Journal {
  public:
    void add(std::string line) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
    }
    std::vector<std::string> lines() {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

  private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

class RecordingClock final : public Clock {
  public:
    explicit RecordingClock(Journal& journal) : m_journal(journal) {}
    LocalTime now() override { return {}; }
    void sleep(double seconds) override {
        std::string text = std::to_string(seconds);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        m_journal.add("sleep " + text);
    }
    void start_task(std::string, std::function<void()> body) override { body(); }
    std::unique_ptr<Mutex> make_mutex() override { return std::make_unique<StdMutex>(); }

  private:
    class StdMutex final : public Mutex {
      public:
        void lock() override { m_mutex.lock(); }
        void unlock() override { m_mutex.unlock(); }

      private:
        std::mutex m_mutex;
    };
    Journal& m_journal;
};

}  // namespace mavu::platform::win::testing
