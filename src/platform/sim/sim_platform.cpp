/*
 * Builds the simulated services around one shared clock and one shared trace, and publishes them
 * as plain pointers in a platform::Platform. The script is split in two: its start settings
 * configure the services, while its directives go to the recogniser, which passes them back
 * through a callback that hands each one to the service or owner hook it concerns. The services
 * keep references to the clock, the trace and in some cases the owner, so these must outlive them.
 * With a quiet start the trace stays silent until the recogniser's first listen.
 */
#include "platform/sim/sim_platform.h"

#include <ostream>
#include <utility>
#include <variant>

#include "platform/sim/audio_sessions_sim.h"
#include "platform/sim/battery_sim.h"
#include "platform/sim/brightness_sim.h"
#include "platform/sim/browser_sim.h"
#include "platform/sim/files_sim.h"
#include "platform/sim/input_sim.h"
#include "platform/sim/logger_sim.h"
#include "platform/sim/notifier_sim.h"
#include "platform/sim/online_services_sim.h"
#include "platform/sim/processes_sim.h"
#include "platform/sim/random_sim.h"
#include "platform/sim/recogniser_sim.h"
#include "platform/sim/rule_report_sim.h"
#include "platform/sim/shortcuts_sim.h"
#include "platform/sim/sound_player_sim.h"
#include "platform/sim/speech_sim.h"
#include "platform/sim/status_display_sim.h"
#include "platform/sim/windows_sim.h"

namespace mavu::sim {

namespace {

// Merges the call operators of several lambdas into one visitor, so std::visit picks the lambda by
// the directive's type. There is no catch-all lambda in deliver, so a directive type added without
// a handler fails to compile instead of being ignored. The template arguments are deduced from the
// braces without a guide, which needs C++20.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace

struct SimPlatform::Impl {
    // The recogniser's callback captures this and reaches services declared after the recogniser,
    // so it must not run before the whole Impl is built.
    Impl(SimPlatform& owner, const StartSettings& s, std::vector<Directive> d, Trace& t,
         SimClock& c)
        : random(s.seed),
          log(t, owner),
          display(t),
          recogniser(std::move(d), c, [this, &owner](const Directive& x) { deliver(owner, x); }),
          speech(t, c),
          sessions(t, s.sessions),
          endpoint(t),
          input(t),
          notifier(t, c),
          browser(t),
          processes(t),
          sound(t, c),
          brightness(t),
          geolocation(t),
          encyclopedia(t),
          translator(t),
          speed(t),
          files(s, c),
          shortcuts(t),
          windows(t, owner),
          rules(t) {}

    // Each directive that is not a phrase goes to the service it describes, or to the parts
    // above the platform through the owner's hooks.
    void deliver(SimPlatform& owner, const Directive& d) {
        // Handlers run on the thread that delivers the directive. An Advance therefore makes that
        // task itself wait in virtual time, and other tasks can run meanwhile.
        std::visit(
            Overloaded{
                [&](const Advance& x) { owner.clock().sleep(x.seconds); },
                [&](const Battery& x) { battery.take(x); },
                [&](const Brightness& x) { brightness.take(x); },
                [&](const Endpoint& x) { endpoint.take(x); },
                [&](const Wiki& x) { encyclopedia.take(x); },
                [&](const WikiFail& x) { encyclopedia.take(x); },
                [&](const Translate& x) { translator.take(x); },
                [&](const TranslateFail& x) { translator.take(x); },
                [&](const Geo& x) { geolocation.take(x); },
                [&](const GeoFail& x) { geolocation.take(x); },
                [&](const Speed& x) { speed.take(x); }, [&](const SpeedFail& x) { speed.take(x); },
                [&](const Exit& x) { processes.take(x); },
                [&](const DiscoveryRelease& x) { files.take(x); },
                [&](const Dump&) {
                    // Without the hook a dump still writes its state line, only with no fields.
                    owner.trace().line("state", owner.state_line ? owner.state_line()
                                                                 : std::vector<std::string>{});
                },
                [&](const Tray& x) {
                    if (owner.on_tray) owner.on_tray(x.entry);
                },
                [&](const CloseWindow&) {
                    if (owner.on_close_window) owner.on_close_window();
                },
                // Phrases stay with the recogniser; start-up directives never get this far.
                [](const Hear&) {}, [](const Fail&) {}, [](const MicFail&) {}, [](const Clock&) {},
                [](const Seed&) {}, [](const Missing&) {}, [](const Session&) {},
                [](const File&) {}, [](const Unlistable&) {}, [](const Profile&) {},
                [](const DiscoveryHold&) {}, [](const QuietStart&) {}},
            d);
    }

    // Members are constructed in this order, whatever the order of the initialiser list, and
    // destroyed in reverse.
    SimRandom random;
    SimLogger log;
    SimDisplay display;
    SimRecogniser recogniser;
    SimSpeech speech;
    SimSessions sessions;
    SimEndpoint endpoint;
    SimInput input;
    SimNotifier notifier;
    SimBrowser browser;
    SimProcesses processes;
    SimSound sound;
    SimBattery battery;
    SimBrightness brightness;
    SimGeolocation geolocation;
    SimEncyclopedia encyclopedia;
    SimTranslator translator;
    SimSpeedTest speed;
    SimHttp http;
    SimFiles files;
    SimShortcuts shortcuts;
    SimWindows windows;
    SimRuleReport rules;
};

// The start settings are copied first, since the script's directives are moved out below. The
// clock comes before the trace and both before Impl, because each step takes references to the
// earlier ones.
SimPlatform::SimPlatform(Script script, std::ostream& trace_out) : m_start(script.start) {
    m_clock = std::make_unique<SimClock>(m_start.clock);
    m_trace = std::make_unique<Trace>(trace_out, *m_clock);
    m_impl =
        std::make_unique<Impl>(*this, m_start, std::move(script.directives), *m_trace, *m_clock);
    auto& i = *m_impl;
    if (m_start.quiet_start) {
        // The start-up runs unseen; the trace and the clock's time both begin at the first
        // listen, so a change to start-up moves nothing after it.
        m_trace->set_quiet(true);
        // The origin moves before the trace is switched on, so the first visible line already
        // counts from the new zero: if start-up took 3 s of virtual time, a line written at the
        // first listen reads 0.000, not 3.000.
        i.recogniser.on_first_listen = [this] {
            m_clock->move_origin_here();
            m_trace->set_quiet(false);
        };
    }
    // The pointers are matched to the fields of Platform by position, so a service added or moved
    // there must be added or moved here too. They own nothing and stay valid as long as m_clock
    // and m_impl live.
    m_platform = platform::Platform{
        m_clock.get(), &i.random,   &i.log,        &i.display,     &i.recogniser,   &i.speech,
        &i.sessions,   &i.endpoint, &i.input,      &i.notifier,    &i.browser,      &i.processes,
        &i.sound,      &i.battery,  &i.brightness, &i.geolocation, &i.encyclopedia, &i.translator,
        &i.speed,      &i.http,     &i.files,      &i.shortcuts,   &i.windows};
    m_platform.rules = &i.rules;
}

// Defined here because unique_ptr needs the complete Impl to delete it. Members go in reverse
// order, so the services are destroyed before the trace and the clock they refer to.
SimPlatform::~SimPlatform() = default;

void SimPlatform::keep_listening() {
    m_impl->recogniser.keep_listening();
}

void SimPlatform::inject(Directive directive) {
    m_impl->recogniser.inject(std::move(directive));
}

}  // namespace mavu::sim
