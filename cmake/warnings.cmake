# Warning flags per compiler; MAVU_WERROR makes them errors.
if(MSVC)
  add_compile_options(/W4 /utf-8 /permissive- /Zc:__cplusplus)
  if(MAVU_WERROR)
    add_compile_options(/WX)
  endif()
else()
  add_compile_options(-Wall -Wextra)
  if(MAVU_WERROR)
    add_compile_options(-Werror)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 at -O3 (Release) warns of overlapping copies inside its own std::string (GCC bug
    # 105329) where none can happen.
    add_compile_options($<$<CONFIG:Release>:-Wno-restrict>)
  endif()
endif()
