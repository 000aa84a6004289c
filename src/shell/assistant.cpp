/*
 * Wires services, rule lists and the listening loop together and runs the loop as a task.
 */
#include "shell/assistant.h"

#include "platform/errors.h"
#include "tasks/discovery.h"

namespace mavu {

// Members are built in the order the class declares them, so families and state exist before lists
// and loop receive them.
Assistant::Assistant(platform::Platform& os, Resources resources, Settings settings)
    : services(os, std::move(resources), std::move(settings)),
      lists(commands::build_rule_lists(families)),
      loop(services, lists.wake, lists.conversation, state) {
    // The callback keeps this, so the object must not move or end while the loop can call it.
    loop.set_start_discovery([this] { tasks::start_discovery(services, families.discovered); });
}

void Assistant::start_listening(std::function<void()> closed) {
    services.clock().start_task("listening", [this, closed = std::move(closed)] {
        try {
            loop.threading_main_process();
        } catch (const platform::ListenerClosed&) {
            // Runs only for ListenerClosed, before the rethrow; other exceptions pass it by.
            if (closed) closed();
            throw;
        }
    });
}

std::vector<std::string> Assistant::state_fields() const {
    auto fields = loop.state_fields();
    for (auto& f : commands::family_state_fields(families)) fields.push_back(std::move(f));
    return fields;
}

}  // namespace mavu
