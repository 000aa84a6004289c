# Cross-building for 64-bit Windows with Debian's mingw-w64 (the posix-thread variant, which has
# std::thread and std::mutex). The runtime is linked statically, so the .exe files need no DLL
# beside them; wine runs them, for the tests too (CMAKE_CROSSCOMPILING_EMULATOR).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mavu_mingw x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${mavu_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mavu_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mavu_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mavu_mingw} ${MAVU_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(MAVU_WINE NAMES wine wine64)
if(MAVU_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MAVU_WINE})
endif()

# pkg-config looks in the Windows sysroot only, never at the host's libraries.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${mavu_mingw}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
