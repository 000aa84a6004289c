#include "shell/qt/desktop.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/ending_events.h"
#include "shell/desktop_parts.h"
#include "shell/desktop_shell.h"
#include "shell/qt/qt_gui.h"

namespace mavu::shell {

void run_desktop(int& argc, char** argv, platform::Platform& os, Settings settings,
                 HeldLog* held_log, platform::StatusDisplay* terminal,
                 VoiceTrainingParts* voice_training,
                 RecogniserInTheMaking* recogniser_in_the_making) {
    StdConsole console;
    CurrentDirectory folder;
    LogFile log(k_log_file_name);
    QtGui gui(argc, argv);
    DesktopShell desktop({os, &console, &folder, &log, held_log, &gui, std::move(settings),
                          terminal, voice_training, recogniser_in_the_making});
    platform::end_on_ending_events([&desktop](int event) { desktop.end_on_event(event); });
    const int result = desktop.run();
    std::cout.flush();
    // Not fflush(nullptr): that waits for the lock of every stream, standard input's too, which
    // the listening thread holds while it waits for a typed line that may never come.
    std::fflush(stdout);
    std::fflush(stderr);
    // The listening thread and the workers are background threads that end with the process;
    // ending here keeps destructors from running under them.
    std::_Exit(result);
}

}  // namespace mavu::shell
