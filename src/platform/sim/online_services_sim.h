#pragma once
// The simulated outside services: each look-up traced; the answers and failures come from the
// script, consumed as they are asked for.

#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "platform/online_services.h"
#include "platform/sim/script.h"
#include "platform/sim/trace.h"

namespace mavu::sim {

// Internal to the simulated backend: SimPlatform builds and wires it.
class SimGeolocation final : public platform::Geolocation {
  public:
    explicit SimGeolocation(Trace& t) : m_trace(t) {}
    platform::GeoRecord lookup() override;
    void take(const Geo& d) { m_record[d.field] = d.value; }
    void take(const GeoFail& d) { m_fail = d.text; }

  private:
    Trace& m_trace;
    platform::GeoRecord m_record;
    std::optional<std::string> m_fail;
};

// Internal to the simulated backend: SimPlatform builds and wires it.
class SimEncyclopedia final : public platform::Encyclopedia {
  public:
    explicit SimEncyclopedia(Trace& t) : m_trace(t) {}
    platform::Article lookup(const std::string& query) override;
    void take(const Wiki& d) { m_next.push_back({{d.summary, d.sentence}, std::nullopt}); }
    void take(const WikiFail& d) { m_next.push_back({{}, d.text}); }

  private:
    struct Next {
        platform::Article article;
        std::optional<std::string> fail;
    };
    Trace& m_trace;
    std::deque<Next> m_next;
};

// Internal to the simulated backend: SimPlatform builds and wires it.
class SimTranslator final : public platform::Translator {
  public:
    explicit SimTranslator(Trace& t) : m_trace(t) {}
    std::string translate(const std::string& code, const std::string& phrase) override;
    void take(const Translate& d) { m_next.emplace_back(d.text, false); }
    void take(const TranslateFail& d) { m_next.emplace_back(d.text, true); }

  private:
    Trace& m_trace;
    std::deque<std::pair<std::string, bool>> m_next;
};

// Internal to the simulated backend: SimPlatform builds and wires it.
class SimSpeedTest final : public platform::SpeedTest {
  public:
    explicit SimSpeedTest(Trace& t) : m_trace(t) {}
    double download() override { return measure("download", m_down, m_down_fail); }
    double upload() override { return measure("upload", m_up, m_up_fail); }
    void take(const Speed& d) {
        m_down = d.down;
        m_up = d.up;
    }
    void take(const SpeedFail& d) {
        (d.which == Measurement::Download ? m_down_fail : m_up_fail) = d.text;
    }

  private:
    double measure(const char* what, double value, std::optional<std::string>& fail);
    Trace& m_trace;
    double m_down = 50e6, m_up = 10e6;
    std::optional<std::string> m_down_fail, m_up_fail;
};

// Internal to the simulated backend: SimPlatform builds and wires it.
class SimHttp final : public platform::HttpProbe {
  public:
    int get(const std::string&, double) override { return 200; }
};

}  // namespace mavu::sim
