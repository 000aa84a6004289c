#pragma once
// The assistant put together over one platform: services, family state, both rule lists and
// the listening loop.

#include <functional>
#include <string>
#include <vector>

#include "commands/families.h"
#include "core/listening_loop.h"
#include "core/services.h"
#include "core/turn.h"

namespace mavu {

class Assistant {
  public:
    Assistant(platform::Platform& os, Resources resources, Settings settings = {});

    /// Starts the listening thread (a task named "listening"). When the phrase source closes
    /// for good, closed (if any) runs on that thread before it ends.
    void start_listening(std::function<void()> closed = {});

    /// w, ue, repeat, previoussaid and the family state, each as "name=value".
    std::vector<std::string> state_fields() const;

    Services services;
    commands::Families families;
    commands::RuleLists lists;
    UtteranceState state;
    ListeningLoop loop;
};

}  // namespace mavu
