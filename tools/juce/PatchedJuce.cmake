# Debian's JUCE 7.0.5, with the project's own corrections (tools/juce/patches) applied to a
# copy of its modules in the build tree. The installed files are never touched: the copy
# is made again whenever the patches or the installed modules change, and JUCE's package
# configuration is loaded with its module path pointed at the copy.
set(okavel_juce_version 7.0.5)

# A cross build still takes JUCE (modules, and helpers that run while building) from the
# build machine, under that machine's own library architecture.
set(okavel_juce_host_dirs)
if(CMAKE_CROSSCOMPILING)
    file(GLOB okavel_juce_host_dirs /usr/lib/*/cmake/JUCE-${okavel_juce_version})
endif()
find_path(OKAVEL_JUCE_CONFIG_DIR JUCEConfig.cmake
    PATHS ${okavel_juce_host_dirs}
    PATH_SUFFIXES lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-${okavel_juce_version}
                  lib/cmake/JUCE-${okavel_juce_version}
    NO_CMAKE_FIND_ROOT_PATH
    DOC "Folder of Debian's JUCE package configuration")
if(NOT OKAVEL_JUCE_CONFIG_DIR)
    message(FATAL_ERROR "JUCE ${okavel_juce_version} not found: install Debian's juce-modules-source (tools/install-deps.sh)")
endif()

file(READ "${OKAVEL_JUCE_CONFIG_DIR}/JUCEConfig.cmake" okavel_juce_config)
string(REGEX MATCH "set\\(JUCE_MODULES_DIR \"([^\"]+)\"" okavel_found "${okavel_juce_config}")
set(okavel_juce_installed_modules "${CMAKE_MATCH_1}")
if(NOT IS_DIRECTORY "${okavel_juce_installed_modules}/juce_core")
    message(FATAL_ERROR "JUCE's modules not found where ${OKAVEL_JUCE_CONFIG_DIR}/JUCEConfig.cmake says")
endif()

find_program(OKAVEL_PATCH patch REQUIRED)
set(okavel_juce_copy "${CMAKE_BINARY_DIR}/juce")
file(GLOB okavel_juce_patches "${CMAKE_CURRENT_LIST_DIR}/patches/*.patch")
list(SORT okavel_juce_patches)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${okavel_juce_patches})

# The copy is current while the patches and the installed files they change are the same.
set(okavel_juce_stamp_text "${okavel_juce_installed_modules}\n")
foreach(p IN LISTS okavel_juce_patches)
    file(STRINGS "${p}" patched REGEX "^--- a/")
    list(TRANSFORM patched REPLACE "^--- a/([^\t]*).*" "${okavel_juce_installed_modules}/\\1")
    foreach(f IN ITEMS "${p}" ${patched})
        file(SHA256 "${f}" h)
        string(APPEND okavel_juce_stamp_text "${f} ${h}\n")
    endforeach()
endforeach()
set(okavel_juce_stamp "${okavel_juce_copy}/patched.stamp")
set(okavel_juce_old_stamp "")
if(EXISTS "${okavel_juce_stamp}")
    file(READ "${okavel_juce_stamp}" okavel_juce_old_stamp)
endif()

if(NOT okavel_juce_old_stamp STREQUAL okavel_juce_stamp_text)
    message(STATUS "Copying JUCE's modules to ${okavel_juce_copy} and applying the project's patches")
    file(REMOVE_RECURSE "${okavel_juce_copy}")
    file(MAKE_DIRECTORY "${okavel_juce_copy}")
    file(COPY "${okavel_juce_installed_modules}" DESTINATION "${okavel_juce_copy}")
    foreach(p IN LISTS okavel_juce_patches)
        execute_process(COMMAND "${OKAVEL_PATCH}" -p1 --forward --batch --silent -i "${p}"
                        WORKING_DIRECTORY "${okavel_juce_copy}/modules"
                        RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
        if(failed)
            file(REMOVE_RECURSE "${okavel_juce_copy}")
            message(FATAL_ERROR "The JUCE patch ${p} does not apply to ${okavel_juce_installed_modules}:\n${out}")
        endif()
    endforeach()
    file(WRITE "${okavel_juce_stamp}" "${okavel_juce_stamp_text}")
endif()

# JUCE's own configuration, reading the modules from the copy. Files it includes by a path
# relative to its own folder still come from the installed package.
string(REPLACE "${okavel_juce_installed_modules}" "${okavel_juce_copy}/modules" okavel_juce_config "${okavel_juce_config}")
string(REPLACE "\${CMAKE_CURRENT_LIST_DIR}" "${OKAVEL_JUCE_CONFIG_DIR}" okavel_juce_config "${okavel_juce_config}")
file(WRITE "${okavel_juce_copy}/cmake/JUCEConfig.cmake" "${okavel_juce_config}")
configure_file("${OKAVEL_JUCE_CONFIG_DIR}/JUCEConfigVersion.cmake" "${okavel_juce_copy}/cmake/JUCEConfigVersion.cmake" COPYONLY)
# (A build folder configured before may still name the installed configuration in its cache.)
set(JUCE_DIR "${okavel_juce_copy}/cmake" CACHE PATH "JUCE's configuration, reading the patched modules" FORCE)
find_package(JUCE ${okavel_juce_version} EXACT CONFIG REQUIRED PATHS "${okavel_juce_copy}/cmake" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
