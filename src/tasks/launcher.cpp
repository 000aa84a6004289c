/*
 * Starts a program from the path recorded in its slot, or by typing its name into the search box
 * when that fails. start_launcher copies the reply into its task but borrows io, found and
 * launcher, which must outlive it.
 */
#include "tasks/launcher.h"

#include <exception>

namespace mavu::tasks {

void open_app_through_search(Services& io, const std::string& name) {
    io.keys.hotkey({"win", "s"});
    // The pauses let the search box open before the typing and the match appear before Enter.
    io.clock().sleep(0.6);
    io.speech.mavu_write(name);
    io.clock().sleep(0.7);
    io.keys.press("enter");
    io.speech.mavu_say("Opening " + name);
}

int open_path(Services& io, const std::string& path, platform::Wait wait) {
    try {
        return io.os.processes->run(platform::Via::Shell, "\"" + path + "\"", wait);
    } catch (const std::exception&) {
        return 1;
    }
}

void run_launcher(Services& io, const Discovered& found, const Launcher& launcher,
                  const std::string& reply) {
    const std::string text = reply.empty() ? launcher.reply : reply;
    if (launcher.speaks_first) io.speech.mavu_say(text);
    // Starting at failure sends an empty slot down the same fall-back route as a path that would
    // not start.
    int status = 1;
    if (const auto path = found.slot(launcher.slot))
        status = open_path(io, *path, platform::Wait::Started);
    if (status == 0) {
        if (!launcher.speaks_first) io.speech.mavu_say(text);
        return;
    }
    try {
        open_app_through_search(io, launcher.fallback);
    } catch (const std::exception&) {
    }
}

void start_launcher(Services& io, const Discovered& found, const Launcher& launcher,
                    const std::string& reply) {
    io.clock().start_task(launcher.worker, [&io, &found, &launcher, reply] {
        run_launcher(io, found, launcher, reply);
    });
}

}  // namespace mavu::tasks
