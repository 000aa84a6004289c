# Tests of the listening code every system shares (platform/listening). Included from
# tests/CMakeLists.txt after the Linux audio tests, whose spoken phrases the offline
# recogniser's tests use.
set(listening_dir ${CMAKE_CURRENT_LIST_DIR})

mavu_test(voice_activity_test unit
  SOURCES ${listening_dir}/voice_activity_test.cpp
  LIBS mavu_platform_listening)
mavu_test(echo_test unit
  SOURCES ${listening_dir}/echo_test.cpp
  LIBS mavu_platform_listening)
mavu_test(noise_cleaning_test unit
  SOURCES ${listening_dir}/noise_cleaning_test.cpp
  LIBS mavu_platform_listening)
mavu_test(training_files_test unit
  SOURCES ${listening_dir}/training_files_test.cpp
  LIBS mavu_platform_listening)

if(TARGET mavu_platform_net AND UNIX)
  # Against the Python stand-in of the transcription service.
  mavu_test(online_recogniser_test net
    SOURCES ${listening_dir}/recogniser_online_test.cpp
    LIBS mavu_platform_listening)
  target_compile_definitions(online_recogniser_test PRIVATE
    MAVU_TRANSCRIPTION_SERVER="${CMAKE_CURRENT_SOURCE_DIR}/platform/transcription_server.py")
endif()

if(TARGET mavu_platform_listening_sphinx AND TARGET mavu_spoken_corpus)
  mavu_test(offline_recogniser_test recognition
    SOURCES ${listening_dir}/offline_recogniser_test.cpp
    LIBS mavu_platform_listening_sphinx mavu_spoken_corpus mavu_shell)
  # Synthesizing the prompts, training and building the command model take most of a minute.
  mavu_test(voice_training_test recognition TIMEOUT 180
    SOURCES ${listening_dir}/voice_training_test.cpp
    LIBS mavu_platform_listening_sphinx mavu_spoken_corpus mavu_shell mavu_platform_linux)
endif()
