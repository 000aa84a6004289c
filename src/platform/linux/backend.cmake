# The Linux backends, included from src/CMakeLists.txt: the audio backends (audio.cmake), and the
# desktop backends with `mavu --console` where their libraries are installed.
include(${CMAKE_CURRENT_LIST_DIR}/audio.cmake)

# A desktop program: the menu entry and its icon.
install(FILES ${PROJECT_SOURCE_DIR}/resources/mavu.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/pictures/Mavu_logo.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME mavu.png)

# The Linux desktop backends and `mavu --console`, where their libraries are installed.
if(MAVU_WITH_DESKTOP)
  # The remote desktop portal on Wayland: its answers are signals, read without a Qt event loop;
  # xkbcommon names the keysyms that keyboard maps carry.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(DBUS1 REQUIRED IMPORTED_TARGET dbus-1)
  pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
  add_library(mavu_platform_linux STATIC
    ${CMAKE_CURRENT_LIST_DIR}/spawn_posix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/processes_posix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/power_logind.cpp
    ${CMAKE_CURRENT_LIST_DIR}/browser_xdg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sysfs_files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/battery_sysfs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/brightness_sysfs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/brightness_logind.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shortcuts_desktop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/files_std.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trusted_places.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_display.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_xtest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/portal_bus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_portal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/desktop_keys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/windows_x11.cpp
    ${CMAKE_CURRENT_LIST_DIR}/notifier_dbus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux_platform.cpp
    ${CMAKE_CURRENT_LIST_DIR}/native_linux.cpp
    ${CMAKE_CURRENT_LIST_DIR}/native_recogniser_linux.cpp)
  # The static libraries the program's modules take in are built to be linked into a module.
  set(mavu_module_parts mavu_platform_listening mavu_platform_net mavu_platform_os mavu_platform
    mavu_base)
  # mavu_own_module(TARGET SOURCE LIBRARY): a module of the program's own (own_module.h) made of
  # SOURCE (its entry) and the static LIBRARY, built into lib/mavu and installed there.
  function(mavu_own_module target source library)
    add_library(${target} MODULE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${source})
    target_link_libraries(${target} PRIVATE ${library})
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY
      ${PROJECT_BINARY_DIR}/lib/mavu CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    install(TARGETS ${target} LIBRARY DESTINATION lib/mavu)
    set(mavu_module_parts ${mavu_module_parts} ${library} PARENT_SCOPE)
  endfunction()
  # The audio backends are a module opened when the platform is made (audio_module.h), built
  # into lib/mavu beside the program and installed there.
  if(TARGET mavu_platform_linux_audio)
    mavu_own_module(mavu_audio audio_module.cpp mavu_platform_linux_audio)
    target_sources(mavu_platform_linux PRIVATE ${CMAKE_CURRENT_LIST_DIR}/audio_module_loader.cpp)
    target_compile_definitions(mavu_platform_linux PRIVATE MAVU_WITH_MICROPHONE)
    add_dependencies(mavu_platform_linux mavu_audio)
  else()
    target_sources(mavu_platform_linux PRIVATE ${CMAKE_CURRENT_LIST_DIR}/audio_unavailable.cpp)
  endif()
  # The recognisers the shell asks for through platform/native_recogniser.h.
  target_link_libraries(mavu_platform_linux PRIVATE mavu_platform_listening)
  # The offline recogniser is a module opened when it is first used (sphinx_module.h), built
  # into lib/mavu beside the program and installed there.
  if(TARGET mavu_platform_listening_sphinx)
    mavu_own_module(mavu_sphinx sphinx_module.cpp mavu_platform_listening_sphinx)
    target_compile_definitions(mavu_platform_linux PRIVATE MAVU_WITH_SPHINX)
    add_dependencies(mavu_platform_linux mavu_sphinx)
  endif()
  set_target_properties(${mavu_module_parts} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(mavu_platform_linux
    PUBLIC mavu_platform mavu_platform_os
    PRIVATE mavu_platform_net X11::X11 X11::Xtst Qt5::DBus PkgConfig::DBUS1
            PkgConfig::XKBCOMMON)
  target_sources(mavu_shell PRIVATE ${PROJECT_SOURCE_DIR}/src/shell/console.cpp
    ${PROJECT_SOURCE_DIR}/src/shell/speech_input.cpp)
  target_link_libraries(mavu_shell PUBLIC mavu_platform_linux)
  target_compile_definitions(mavu PRIVATE MAVU_WITH_DESKTOP)
endif()
