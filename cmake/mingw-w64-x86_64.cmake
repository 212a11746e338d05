# Cross build for 64-bit Windows with Debian's mingw-w64 compilers. The
# posix-thread variant is named because its C++ runtime has std::thread,
# std::mutex and std::condition_variable (the win32-thread one lacks the
# last two). Test programs run through tools/wine-run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${MINGW_TRIPLE}-windres)
# TARVOLEN_WINDOWS_LIBS: the folder tools/windows-libs made (libpng, CLI11).
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARVOLEN_WINDOWS_LIBS)
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE} ${TARVOLEN_WINDOWS_LIBS})
# pkg-config must not offer the Linux libraries (GTK, cairo) to a Windows build.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${MINGW_TRIPLE}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# Static programs: zlib's archive, not its DLL's import library.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run)
