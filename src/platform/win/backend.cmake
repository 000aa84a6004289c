# The Windows backends, included from src/CMakeLists.txt, and `mavu --console` over them. Each
# service comes through the system's own mechanism; those not built yet are stand-ins that say
# so (platform/unavailable.h).

# Listening: the WASAPI microphone under the shared recognisers (the online one; the offline
# decoder is not cross-built yet).
add_library(mavu_platform_win_listening STATIC
  ${CMAKE_CURRENT_LIST_DIR}/microphone_wasapi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/native_recogniser_win.cpp)
target_link_libraries(mavu_platform_win_listening
  PUBLIC mavu_platform_listening
  PRIVATE mavu_platform_os ole32 uuid)

# Speech through SAPI 5, audio sessions and the master volume through Core Audio; each service
# makes and uses its COM objects on a thread of its own.
add_library(mavu_platform_win_audio STATIC
  ${CMAKE_CURRENT_LIST_DIR}/com_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/com_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech_sapi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core_audio_api.cpp)
# The UTF-16 conversions come with the system's folders.
target_link_libraries(mavu_platform_win_audio PUBLIC mavu_platform mavu_platform_os ole32 uuid)

if(MAVU_WITH_DESKTOP)
  # Keys and pointer (SendInput), window search, balloon notifications, battery, brightness,
  # and the assembly of every service.
  add_library(mavu_platform_win STATIC
    ${CMAKE_CURRENT_LIST_DIR}/input_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/windows_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/notifier_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/battery_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/brightness_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/brightness_system_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win_platform.cpp
    ${CMAKE_CURRENT_LIST_DIR}/native_win.cpp)
  target_link_libraries(mavu_platform_win PUBLIC mavu_platform mavu_platform_os
    PRIVATE mavu_platform_win_listening mavu_platform_win_audio mavu_platform_win_system
      mavu_platform_net
      user32 shell32 ole32 oleaut32 uuid wbemuuid dxva2)
  target_sources(mavu_shell PRIVATE ${PROJECT_SOURCE_DIR}/src/shell/console.cpp
    ${PROJECT_SOURCE_DIR}/src/shell/speech_input.cpp)
  target_link_libraries(mavu_shell PUBLIC mavu_platform_win)
  target_compile_definitions(mavu PRIVATE MAVU_WITH_DESKTOP)
endif()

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
