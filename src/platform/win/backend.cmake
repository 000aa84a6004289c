# The Windows backends, included from src/CMakeLists.txt.

# Listening: the WASAPI microphone under the shared recognisers (the online one; the offline
# decoder is not cross-built yet).
add_library(mavu_platform_win_listening STATIC
  ${CMAKE_CURRENT_LIST_DIR}/microphone_wasapi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/native_recogniser_win.cpp)
target_link_libraries(mavu_platform_win_listening
  PUBLIC mavu_platform_listening
  PRIVATE mavu_platform_os ole32 uuid)
