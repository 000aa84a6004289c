#pragma once
// The assistant put together over one platform: services, family state, both rule lists and
// the listening loop.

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

    /// Starts the listening thread (a task named "listening").
    void start_listening();

    /// w, ue, repeat, previoussaid and the family state, each as "name=value".
    std::vector<std::string> state_fields() const;

    Services services;
    commands::Families families;
    commands::RuleLists lists;
    UtteranceState state;
    ListeningLoop loop;
};

}  // namespace mavu
