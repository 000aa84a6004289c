/*
 * Traces each look-up before answering it, so failed ones appear in the trace too. Encyclopedia
 * and translator entries are used up in script order, while the geolocation record and the speeds
 * stay until the script changes them.
 */
#include "platform/sim/online_services_sim.h"

#include <stdexcept>

namespace mavu::sim {

platform::GeoRecord SimGeolocation::lookup() {
    m_trace.line("lookup", {"geo"});
    if (m_fail) {
        // Copied first because reset() destroys the string; clearing it makes the failure happen
        // once.
        auto text = *m_fail;
        m_fail.reset();
        throw std::runtime_error(text);
    }
    return m_record;
}

platform::Article SimEncyclopedia::lookup(const std::string& query) {
    m_trace.line("lookup", {"wiki", query});
    if (m_next.empty())
        throw std::runtime_error("Page id \"" + query +
                                 "\" does not match any pages. Try another id!");
    auto next = m_next.front();
    m_next.pop_front();
    if (next.fail) throw std::runtime_error(*next.fail);
    return next.article;
}

std::string SimTranslator::translate(const std::string& code, const std::string& phrase) {
    m_trace.line("lookup", {"translate", code, phrase});
    // With nothing queued the phrase comes back untranslated.
    if (m_next.empty()) return phrase;
    auto [text, failed] = m_next.front();
    m_next.pop_front();
    if (failed) throw std::runtime_error(text);
    return text;
}

// fail refers to the caller's member, so clearing it leaves the other direction's failure pending.
double SimSpeedTest::measure(const char* what, double value, std::optional<std::string>& fail) {
    m_trace.line("lookup", {"speed", what});
    if (fail) {
        auto text = *fail;
        fail.reset();
        throw std::runtime_error(text);
    }
    return value;
}

}  // namespace mavu::sim
