# The Windows installer, `cpack -G NSIS` in the build folder (makensis: Debian's nsis
# cross-builds it too): the programs in bin\, the pictures in share\mavu\ (where mavu.exe
# looks when the folder it starts in has none), a Start-menu entry for mavu.exe, and an
# uninstaller that takes all of it away again, registered with Windows' programs list.
set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Mavu")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Mavu")
set(CPACK_PACKAGE_FILE_NAME "mavu-${PROJECT_VERSION}-win64")
set(CPACK_NSIS_DISPLAY_NAME "Mavu")
set(CPACK_NSIS_PACKAGE_NAME "Mavu")
set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/resources/pictures/Mavu_logo.ico")
set(CPACK_NSIS_MUI_UNIICON "${PROJECT_SOURCE_DIR}/resources/pictures/Mavu_logo.ico")
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\mavu.exe")
# 64-bit programs: into "Program Files", not "Program Files (x86)".
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# The Start-menu folder "Mavu" with one entry, "Mavu", starting bin\mavu.exe.
set(CPACK_PACKAGE_EXECUTABLES "mavu" "Mavu")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# A 64-bit installer (NSIS's amd64-unicode target): the programs are 64-bit only, and so it
# runs where only 64-bit programs do (wine64 in the tests).
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
# The installed programs without their symbols (the Qt build's mavu.exe: 35 MB, 20 MB stripped).
set(CPACK_STRIP_FILES ON)
