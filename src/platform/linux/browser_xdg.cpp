/*
 * Spawns xdg-open and passes the child's pid on for background collection, so open does not wait.
 */
#include "platform/linux/browser_xdg.h"

#include "platform/linux/spawn_posix.h"

namespace mavu::linux_backend {

void XdgBrowser::open(const std::string& address) {
    const pid_t pid = spawn({"xdg-open", address});
    collect_in_background(pid, "xdg-open", m_log);
}

}  // namespace mavu::linux_backend
