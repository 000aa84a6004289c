/*
 * Plays directives as if they were microphone input. listen() consumes them until one yields a
 * phrase or a failure, and passes the other kinds to m_deliver on the way. A recognition failure
 * takes two steps: listen() stores it and returns an empty phrase, then recognise() throws it.
 * Injected directives go ahead of the script's own, and the mutex guards their queue and the
 * waiting task's number.
 */
#include "platform/sim/recogniser_sim.h"

#include <stdexcept>
#include <utility>

#include "platform/errors.h"

namespace mavu::sim {

namespace {

// The errors a failing microphone and a failing recogniser raise.
// A script names a microphone failure by the device's text; the device's error numbers tell
// the two failures the assistant answers in its own way from every other.
[[noreturn]] void throw_failure(const MicFail& d) {
    // The marker may stand anywhere in the text, and the whole text is kept as the error's
    // message.
    if (d.text.find("[Errno -9999]") != std::string::npos)
        throw platform::MicrophoneBlocked(d.text);
    if (d.text.find("[Errno -9992]") != std::string::npos)
        throw platform::DeviceOutOfMemory(d.text);
    throw platform::OsError(d.text);
}

[[noreturn]] void throw_failure(const Fail& d) {
    switch (d.kind) {
        case FailKind::Unrecognised:
            throw platform::SpeechNotRecognised(d.text);
        case FailKind::Request:
            throw platform::RequestFailed(d.text);
        case FailKind::Reset:
            throw platform::ConnectionReset(d.text);
        case FailKind::Timeout:
            throw platform::ConnectionTimedOut(d.text);
        case FailKind::OsError:
            throw platform::OsError(d.text);
        case FailKind::Other:
            break;
    }
    // Reached for FailKind::Other, which has no platform error type of its own.
    throw std::runtime_error(d.text);
}

}  // namespace

std::optional<Directive> SimRecogniser::next_directive() {
    {
        std::lock_guard lock(m_injected_mutex);
        if (!m_injected.empty()) {
            Directive d = std::move(m_injected.front());
            m_injected.pop_front();
            return d;
        }
    }
    if (m_next < m_directives.size()) return m_directives[m_next++];
    return std::nullopt;
}

void SimRecogniser::wait_for_injection() {
    {
        std::lock_guard lock(m_injected_mutex);
        // Checked under the same lock that records the waiter: an injection either is already seen
        // here or finds the waiter to wake.
        if (!m_injected.empty()) return;
        m_waiter = SimClock::current_task();
    }
    m_clock.block_current();
}

void SimRecogniser::inject(Directive d) {
    int waiter = -1;
    {
        std::lock_guard lock(m_injected_mutex);
        m_injected.push_back(std::move(d));
        // Taking the number out as it is read means one wait gets at most one wake from here.
        waiter = std::exchange(m_waiter, -1);
    }
    if (waiter >= 0) m_clock.wake(waiter);
}

platform::Phrase SimRecogniser::listen() {
    // Emptied before the call, so the hook runs once even if it leads back into listen().
    if (auto first = std::exchange(on_first_listen, nullptr)) first();
    for (;;) {
        const auto next = next_directive();
        if (!next) {
            // When the directives run out, the listener closes unless it was told to keep
            // listening.
            if (!m_keep_listening) break;
            wait_for_injection();
            continue;
        }
        if (const auto* hear = std::get_if<Hear>(&*next)) {
            // Drops a failure that recognise() never collected, so it cannot spoil this phrase.
            m_failure.reset();
            return platform::Phrase{{}, 0, hear->text};
        }
        if (const auto* fail = std::get_if<Fail>(&*next)) {
            m_failure = *fail;
            return platform::Phrase{};
        }
        if (const auto* mic = std::get_if<MicFail>(&*next)) throw_failure(*mic);
        m_deliver(*next);
    }
    throw platform::ListenerClosed{};
}

std::string SimRecogniser::recognise(const platform::Phrase& phrase, const std::string&) {
    if (!m_failure) return phrase.text;
    // Moved out and cleared before the throw, so the next call returns its phrase's text again.
    const Fail failure = std::move(*m_failure);
    m_failure.reset();
    throw_failure(failure);
}

}  // namespace mavu::sim
