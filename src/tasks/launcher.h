#pragma once
// Opening applications: through the search box, or by a launcher worker that runs the path the
// discovery scan recorded and falls back to the search box.

#include <string>

#include "core/discovered.h"
#include "core/services.h"
#include "platform/processes.h"

namespace mavu::tasks {

/// Runs the path with the desktop's default handler, as the interpreter would: the path is one
/// argument, quotes and all, and never reaches a shell command line. The exit status (with
/// Wait::Started, whether it started), or 1 when it could not be run at all.
int open_path(Services& io, const std::string& path, platform::Wait wait);

/// Opens the search box ("win" + "s"), types the name, presses Enter so that the best match
/// starts, and speaks "Opening " and the name. Runs on the caller's thread; leaves repeat alone.
void open_app_through_search(Services& io, const std::string& name);

/// One launcher worker: the slot it runs and what it says.
struct Launcher {
    const char* worker;         ///< the task's name ("open_chrome_thread")
    const char* slot;           ///< the slot of the discovery scan ("chrome")
    const char* reply;          ///< spoken once the program has opened
    const char* fallback;       ///< the name typed into the search box when it cannot be run
    bool speaks_first = false;  ///< the reply comes before the program is run
};

/// Runs the slot's path (read once, now) as the interpreter would, waiting until the program
/// has opened: on success speaks the reply; with an empty slot, a path that cannot be started or
/// a non-zero exit status opens the fall-back name through the search box. A failure of the
/// fall-back ends the worker quietly. reply overrides the launcher's own when not empty.
void run_launcher(Services& io, const Discovered& found, const Launcher& launcher,
                  const std::string& reply = "");

/// Starts run_launcher on a task of its own, named after the worker, and returns at once.
void start_launcher(Services& io, const Discovered& found, const Launcher& launcher,
                    const std::string& reply = "");

}  // namespace mavu::tasks
