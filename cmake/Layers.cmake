# Checks of the program's own layers.

# Stops at configure, naming what is missing, when a folder or file of the tree is gone,
# rather than leaving the compiler to trip over it later.
function(tamberlo_require_parts)
    foreach(part IN LISTS ARGN)
        if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${part}")
            message(FATAL_ERROR "Part of the source tree missing: ${part}")
        endif()
    endforeach()
endfunction()

# Stops the build of the target when a file of the layer includes one of ours from a layer
# above it, whether in quotes or in angle brackets. The layers are given from the bottom up;
# the layer itself and those below it may be included. The check runs again whenever a file
# of the layer changed, before the target is compiled, so an include added to a file that was
# already there stops the next build too.
function(tamberlo_check_layer_includes target layer)
    set(forbidden "")
    set(reached FALSE)
    foreach(other IN LISTS ARGN)
        if(reached)
            list(APPEND forbidden "${other}")
        endif()
        if(other STREQUAL layer)
            set(reached TRUE)
        endif()
    endforeach()
    list(JOIN forbidden "," forbidden)

    file(GLOB_RECURSE files CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/${layer}/*.h" "${PROJECT_SOURCE_DIR}/${layer}/*.cpp")
    string(MAKE_C_IDENTIFIER "${layer}" name)
    set(stamp "${CMAKE_BINARY_DIR}/layer-includes/${name}.checked")
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/layer-includes")
    add_custom_command(
        OUTPUT "${stamp}"
        COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DLAYER=${layer}"
                "-DFORBIDDEN=${forbidden}" "-DSTAMP=${stamp}"
                -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CheckLayerIncludes.cmake"
        DEPENDS ${files} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CheckLayerIncludes.cmake"
        COMMENT "Checking the includes of ${layer}/"
        VERBATIM)
    add_custom_target(${name}_layer_includes DEPENDS "${stamp}")
    add_dependencies(${target} ${name}_layer_includes)
endfunction()
