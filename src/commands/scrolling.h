#pragma once
// Moving the mouse pointer out of the way, and page scrolling workers.

#include "core/rules.h"
#include "tasks/page_scrolling.h"

namespace mavu::commands {

/// Move mouse, scroll page up, scroll page down.
Run scrolling(tasks::PageScrolling& workers, Mode mode);

}  // namespace mavu::commands
