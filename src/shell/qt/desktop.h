#pragma once

#include "core/settings.h"
#include "platform/platform.h"
#include "shell/log_file.h"
#include "shell/recogniser_in_the_making.h"
#include "shell/voice_training.h"

namespace mavu::shell {

/// Runs the assistant on a real desktop over the backend's services: start-up with the Qt splash
/// screen, tray icon and main window, the log file "mavu_logs.log" in the working directory
/// (instead of the backend's logger), then the window event loop. Main thread. Does not return:
/// the process ends with the event loop's result, and every other thread with it. SIGINT,
/// SIGTERM, SIGHUP and SIGQUIT end it too, after the volumes a reply under way has changed are
/// put back. terminal: where phrases are typed, if they are (see ShellParts::terminal);
/// voice_training: the tray's voice training, where the desktop has it;
/// recogniser_in_the_making: the recogniser still being made, whose waits the window shows.
[[noreturn]] void run_desktop(int& argc, char** argv, platform::Platform& os,
                              Settings settings = {}, HeldLog* held_log = nullptr,
                              platform::StatusDisplay* terminal = nullptr,
                              VoiceTrainingParts* voice_training = nullptr,
                              RecogniserInTheMaking* recogniser_in_the_making = nullptr);

}  // namespace mavu::shell
