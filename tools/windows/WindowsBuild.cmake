# Windows, cross-built with Debian's MinGW-w64 (tools/build-windows.sh, with the toolchain
# file beside this one): the formats Windows hosts load, the image libraries JUCE's graphics
# need, and a runtime linked in statically so that no MinGW DLL has to travel with the
# plug-in.
if(NOT MINGW)
    message(FATAL_ERROR "The Windows build is made with MinGW-w64 (tools/build-windows.sh)")
endif()

# LV2's build runs a helper built for the target machine; Windows hosts load VST3.
set(OKAVEL_FORMATS VST3 Standalone)

# Debian's JUCE has its bundled FLAC and Ogg code removed and Debian has no MinGW builds of
# them; the plug-in and the Standalone read no audio files.
add_compile_definitions(JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)

# libpng and libjpeg from tools/windows/thirdparty.sh, zlib from Debian's libz-mingw-w64-dev.
find_path(OKAVEL_IMAGE_INCLUDE_DIR NAMES png.h jpeglib.h REQUIRED)
find_library(OKAVEL_PNG_LIBRARY NAMES libpng16.a REQUIRED)
find_library(OKAVEL_JPEG_LIBRARY NAMES libjpeg.a REQUIRED)
find_library(OKAVEL_ZLIB_LIBRARY NAMES libz.a REQUIRED)

add_library(okavel_windows_libraries INTERFACE)
target_include_directories(okavel_windows_libraries INTERFACE ${OKAVEL_IMAGE_INCLUDE_DIR})
# zlib after libpng, which needs it (static libraries resolve left to right).
target_link_libraries(okavel_windows_libraries INTERFACE ${OKAVEL_PNG_LIBRARY} ${OKAVEL_JPEG_LIBRARY} ${OKAVEL_ZLIB_LIBRARY})
set(OKAVEL_SYSTEM_LIBRARIES okavel_windows_libraries)

# Each linked binary carries the C and C++ runtimes in itself. Static linking also makes
# JUCE's own `-lz` pick the static zlib over its import library. (Link options do not
# travel through the plug-in's static library, so the binaries are given them here.)
set(OKAVEL_WINDOWS_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)

# What the Windows build adds after the plug-in: its binaries' linking, and the checks
# that run under Wine. (A macro: enable_testing() only counts in the directory's own scope.)
macro(okavel_windows_targets)
    foreach(binary IN ITEMS Okavel_VST3 Okavel_Standalone)
        target_link_options(${binary} PRIVATE ${OKAVEL_WINDOWS_STATIC_RUNTIME})
    endforeach()
    if(OKAVEL_TESTS)
        enable_testing()
        add_subdirectory(tests/windows)
    endif()
endmacro()
