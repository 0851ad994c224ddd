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

# The version resource of each binary (tools/windows/okavel.rc.in), filled in for it: a
# description, the file type, the name Windows checks the file against, and for the app its
# icon, drawn from the editor's artwork by the script that draws the Linux icons.
function(okavel_windows_resources binary description filetype filename icon)
    set(OKAVEL_RC_DESCRIPTION "${description}")
    set(OKAVEL_RC_FILETYPE ${filetype})
    set(OKAVEL_RC_FILENAME "${filename}")
    set(OKAVEL_RC_VERSION "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
    get_target_property(OKAVEL_RC_COMPANY Okavel JUCE_COMPANY_NAME)
    file(STRINGS "${PROJECT_SOURCE_DIR}/packaging/copyright" okavel_copyright REGEX "^Copyright: " LIMIT_COUNT 1)
    string(REGEX REPLACE "^Copyright: " "Copyright (C) " OKAVEL_RC_COPYRIGHT "${okavel_copyright}")
    set(OKAVEL_RC_ICON "")
    if(icon)
        set(OKAVEL_RC_ICON "1 ICON \"${icon}\"")
        target_sources(${binary} PRIVATE "${icon}")
        set_source_files_properties("${CMAKE_BINARY_DIR}/windows/${binary}.rc" PROPERTIES OBJECT_DEPENDS "${icon}")
    endif()
    configure_file("${PROJECT_SOURCE_DIR}/tools/windows/okavel.rc.in" "${CMAKE_BINARY_DIR}/windows/${binary}.rc" @ONLY)
    target_sources(${binary} PRIVATE "${CMAKE_BINARY_DIR}/windows/${binary}.rc")
endfunction()

# What the Windows build adds after the plug-in: its binaries' linking and resources, and
# the checks that run under Wine. (A macro: enable_testing() only counts in the directory's
# own scope.)
macro(okavel_windows_targets)
    # The shipped binaries without symbol tables and DWARF, which Windows' own debuggers do
    # not read: a quarter off the zip. Linked so, a Release build's binaries are the zip's,
    # and the ones the checks under Wine load.
    foreach(binary IN ITEMS Okavel_VST3 Okavel_Standalone)
        target_link_options(${binary} PRIVATE ${OKAVEL_WINDOWS_STATIC_RUNTIME} $<$<CONFIG:Release>:-s>)
    endforeach()

    set(okavel_icon "${CMAKE_BINARY_DIR}/windows/okavel.ico")
    add_custom_command(OUTPUT "${okavel_icon}"
        COMMAND /usr/bin/python3 "${PROJECT_SOURCE_DIR}/tools/package/make_icons.py" --ico
                "${PROJECT_SOURCE_DIR}/resources/base.png" "${okavel_icon}"
        DEPENDS "${PROJECT_SOURCE_DIR}/tools/package/make_icons.py" "${PROJECT_SOURCE_DIR}/resources/base.png"
        VERBATIM)
    # JUCE gives the app a resource file of its own, with a version resource but an icon only
    # through JUCE's icon step, whose VST3 bundle step then runs Windows' attrib on the build
    # machine; the app takes this build's resources instead (two version resources would clash).
    get_target_property(okavel_app_sources Okavel_Standalone SOURCES)
    list(FILTER okavel_app_sources EXCLUDE REGEX "/JuceLibraryCode/resources\\.rc$")
    set_property(TARGET Okavel_Standalone PROPERTY SOURCES ${okavel_app_sources})
    okavel_windows_resources(Okavel_VST3 "Okavel VST3 plug-in" VFT_DLL Okavel.vst3 "")
    okavel_windows_resources(Okavel_Standalone "Okavel" VFT_APP Okavel.exe "${okavel_icon}")
    if(OKAVEL_TESTS)
        enable_testing()
        add_subdirectory(tests/windows)
    endif()
endmacro()
