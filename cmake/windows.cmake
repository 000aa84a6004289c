# Windows, cross-built with mingw-w64 (cmake/toolchain-mingw64.cmake, scripts/build_windows.sh)
# or built natively. The portable program: the simulation, the rule lists and every family,
# unitconv; and `mavu --console` over the Windows backends (src/platform/win/backend.cmake). The
# window and the network clients come later; until then a plain start says to use --console.
option(MAVU_WITH_QT "The Qt window, splash screen and tray icon (needs a Qt 5 for Windows)" OFF)
set(MAVU_WITH_CURL OFF)
set(MAVU_WITH_DESKTOP ON)
set(MAVU_WITH_PULSEAUDIO OFF)

# Windows headers: the Unicode (W) functions, no min/max macros, Windows 10 and later.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)

# The header-only libraries. Cross-building, they come from a folder of the host's headers
# (scripts/build_windows.sh links Debian's there); natively, from the package manager's CMake
# packages.
set(MAVU_WINDOWS_HEADERS "" CACHE PATH
  "A folder holding the header-only libraries (CLI, nlohmann, boost) for a cross-build")
if(MAVU_WINDOWS_HEADERS)
  foreach(lib CLI11::CLI11 nlohmann_json::nlohmann_json Boost::headers)
    add_library(${lib} INTERFACE IMPORTED)
    target_include_directories(${lib} SYSTEM INTERFACE ${MAVU_WINDOWS_HEADERS})
  endforeach()
else()
  find_package(CLI11 CONFIG REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
  find_package(Boost 1.74 REQUIRED)
endif()
if(MAVU_WITH_QT)
  find_package(Qt5 REQUIRED COMPONENTS Widgets)
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # The runtime inside each program: nothing to ship beside the .exe files.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()
