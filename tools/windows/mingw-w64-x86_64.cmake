# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, which
# gives std::thread and std::mutex their full implementations).
# OKAVEL_WINDOWS_PREFIX names a folder holding cross-built libraries (lib/, include/) that
# the find commands search along with MinGW's own sysroot.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(okavel_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${okavel_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${okavel_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${okavel_mingw}-windres)
set(CMAKE_AR ${okavel_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${okavel_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OKAVEL_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${okavel_mingw} ${OKAVEL_WINDOWS_PREFIX})
# Programs run on the build machine; libraries and headers come from Windows only.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test executables built for Windows run on this machine through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
