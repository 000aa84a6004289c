#pragma once

#include <string_view>

namespace mavu::platform {

/// Told which rule of the lists acted on an utterance. The simulation traces it; a desktop
/// backend has none (Platform::rules stays null).
class RuleReport {
  public:
    virtual ~RuleReport() = default;
    /// group: the list and group ("W8", "C27"); family: the family the rule belongs to;
    /// kind: "guarded" or "unguarded". Called on the listening thread, before the rule's handler.
    virtual void rule_acted(std::string_view group, std::string_view family,
                            std::string_view kind) = 0;
};

}  // namespace mavu::platform
