# The Windows backends, included from src/CMakeLists.txt. The real services (speech, audio
# sessions, keys, notifications, launching, listening) come in the next step; today the
# simulation and the portable program run here.

# Speech through SAPI 5, audio sessions and the master volume through Core Audio; each service
# makes and uses its COM objects on a thread of its own.
add_library(mavu_platform_win_audio STATIC
  ${CMAKE_CURRENT_LIST_DIR}/com_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/com_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech_sapi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core_audio_api.cpp)
# The UTF-16 conversions come with the system's folders.
target_link_libraries(mavu_platform_win_audio PUBLIC mavu_platform mavu_platform_os ole32 uuid)
