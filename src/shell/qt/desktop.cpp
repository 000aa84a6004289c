#include "shell/qt/desktop.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "shell/desktop_parts.h"
#include "shell/desktop_shell.h"
#include "shell/qt/qt_gui.h"

namespace mavu::shell {

void run_desktop(int& argc, char** argv, platform::Platform& os, Settings settings,
                 HeldLog* held_log) {
    StdConsole console;
    CurrentDirectory folder;
    LogFile log(k_log_file_name);
    QtGui gui(argc, argv);
    DesktopShell desktop({os, &console, &folder, &log, held_log, &gui, std::move(settings)});
    const int result = desktop.run();
    std::cout.flush();
    std::fflush(nullptr);
    // The listening thread and the workers are background threads that end with the process;
    // ending here keeps destructors from running under them.
    std::_Exit(result);
}

}  // namespace mavu::shell
