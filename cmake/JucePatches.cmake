# A few of JUCE's sources are built with a local change: each patch in
# cmake/juce-patches/<module>/ applies to a copy of that module made in the build folder, and
# the copy's <module>.cpp is compiled instead of the packaged one. Only .cpp files may change
# (configure stops at a patch that changes any other file): everything else still reads the
# packaged headers, and a changed header would give the program two different copies of it.

find_program(TAMBERLO_PATCH_PROGRAM patch REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/JucePatchFiles.cmake)

set(_patched_root "${CMAKE_BINARY_DIR}/juce-patched")
file(GLOB _patched_modules RELATIVE "${CMAKE_CURRENT_LIST_DIR}/juce-patches"
     "${CMAKE_CURRENT_LIST_DIR}/juce-patches/*")

foreach(module IN LISTS _patched_modules)
    set(_patched_module "${_patched_root}/${module}")
    file(GLOB _juce_patches "${CMAKE_CURRENT_LIST_DIR}/juce-patches/${module}/*.patch")

    # The copy is made again only when JUCE or a patch changed: a fresh copy at every
    # configure would have the patched module compiled again at every build.
    set(_fingerprint "${JUCE_MODULES_DIR};${JUCE_VERSION}")
    foreach(juce_patch IN LISTS _juce_patches)
        tamberlo_require_cpp_only_patch("${juce_patch}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${juce_patch}")
        file(SHA256 "${juce_patch}" _patch_hash)
        string(APPEND _fingerprint ";${_patch_hash}")
    endforeach()

    set(_stamp "${_patched_root}/${module}.stamp")
    set(_stamped "")
    if(EXISTS "${_stamp}")
        file(READ "${_stamp}" _stamped)
    endif()

    if(NOT _stamped STREQUAL _fingerprint)
        file(REMOVE_RECURSE "${_patched_module}")
        file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${_patched_root}")

        foreach(juce_patch IN LISTS _juce_patches)
            execute_process(
                COMMAND "${TAMBERLO_PATCH_PROGRAM}" --batch --forward --fuzz=0 -p1 -i "${juce_patch}"
                WORKING_DIRECTORY "${_patched_module}"
                RESULT_VARIABLE _patch_result
                OUTPUT_VARIABLE _patch_output
                ERROR_VARIABLE _patch_output)
            if(NOT _patch_result EQUAL 0)
                message(FATAL_ERROR "JUCE patch ${juce_patch} does not apply to "
                                    "${JUCE_MODULES_DIR}/${module}:\n${_patch_output}")
            endif()
        endforeach()

        file(WRITE "${_stamp}" "${_fingerprint}")
    endif()

    # Every user of the module (directly or through the modules built on it) compiles the copy.
    get_target_property(_module_sources ${module} INTERFACE_SOURCES)
    set(_packaged_cpp "${JUCE_MODULES_DIR}/${module}/${module}.cpp")
    list(FIND _module_sources "${_packaged_cpp}" _packaged_cpp_index)
    if(_packaged_cpp_index EQUAL -1)
        message(FATAL_ERROR "${module} does not list ${_packaged_cpp} among its sources")
    endif()
    list(REMOVE_AT _module_sources ${_packaged_cpp_index})
    list(INSERT _module_sources ${_packaged_cpp_index} "${_patched_module}/${module}.cpp")
    set_target_properties(${module} PROPERTIES INTERFACE_SOURCES "${_module_sources}")
endforeach()
