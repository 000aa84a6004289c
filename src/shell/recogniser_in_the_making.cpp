#include "shell/recogniser_in_the_making.h"

#include <thread>

#include "core/listening_loop.h"

namespace mavu {
namespace {

constexpr double k_dimmed = 0.1;

}  // namespace

RecogniserInTheMaking::RecogniserInTheMaking(Make make) : m_making(std::make_shared<Making>()) {
    // Detached: the process may end (Quit, a signal) while the model is still being built, and
    // ends with it; the thread holds the shared state, never this object.
    std::thread([making = m_making, make = std::move(make)] {
        std::unique_ptr<platform::Recogniser> made;
        std::exception_ptr failure;
        try {
            made = make();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(making->lock);
        making->made = std::move(made);
        making->failure = failure;
        making->done = true;
        making->done_changed.notify_all();
    }).detach();
}

// The display is told under the lock, so the wait's first and last words cannot cross; a
// display only hands the change over to its window.
void RecogniserInTheMaking::show_waits_on(platform::StatusDisplay& display) {
    std::lock_guard lock(m_making->lock);
    m_making->display = &display;
    if (m_making->waiting) {
        display.show(k_getting_ready);
        display.microphone(k_dimmed);
    }
}

bool RecogniserInTheMaking::ready() const {
    std::lock_guard lock(m_making->lock);
    return m_making->done;
}

platform::Recogniser& RecogniserInTheMaking::made() {
    std::unique_lock lock(m_making->lock);
    if (!m_making->done) {
        m_making->waiting = true;
        if (auto* display = m_making->display) {
            display->show(k_getting_ready);
            display->microphone(k_dimmed);
        }
        m_making->done_changed.wait(lock, [this] { return m_making->done; });
        m_making->waiting = false;
        // The first listen is always in wake mode: its prompt goes back.
        if (auto* display = m_making->display) {
            display->show(k_wake_prompt);
            display->microphone(1);
        }
    }
    if (m_making->failure) std::rethrow_exception(m_making->failure);
    return *m_making->made;
}

platform::Phrase RecogniserInTheMaking::listen() {
    return made().listen();
}

std::string RecogniserInTheMaking::recognise(const platform::Phrase& phrase,
                                             const std::string& language) {
    return made().recognise(phrase, language);
}

}  // namespace mavu
