#pragma once
// Spoken translation of a phrase from English into five languages through the translation
// service, and the shortcuts that open translator web sites.

#include "core/rules.h"

namespace mavu::commands {

/// The translation rules, first of their group; Russian and Ukrainian are spoken with the
/// Russian voice.
Run translation(Mode mode);
/// Opening a translator web site.
Run translator_sites(Mode mode);

}  // namespace mavu::commands
