# The Windows backends, included from src/CMakeLists.txt. The real services (speech, audio
# sessions, keys, notifications, launching, listening) come in the next step; today the
# simulation and the portable program run here.

# Files, processes, the browser, shortcuts and WAV playback, each through the system's own
# functions (FindFirstFileExW, CreateProcessW and ShellExecuteExW, IShellLinkW, PlaySoundW).
add_library(mavu_platform_win_system STATIC
  platform/win/win_error.cpp
  platform/win/win_paths.cpp
  platform/win/trusted_places_win.cpp
  platform/win/files_win.cpp
  platform/win/processes_win.cpp
  platform/win/browser_win.cpp
  platform/win/shortcuts_lnk.cpp
  platform/win/sound_player_win.cpp)
target_link_libraries(mavu_platform_win_system PUBLIC mavu_platform mavu_platform_os
  PRIVATE shell32 ole32 uuid winmm)
