# Configure-time checks of the program's own layers.

# Stops at configure, naming what is missing, when a folder or file of the tree is gone,
# rather than leaving the compiler to trip over it later.
function(tamberlo_require_parts)
    foreach(part IN LISTS ARGN)
        if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${part}")
            message(FATAL_ERROR "Part of the source tree missing: ${part}")
        endif()
    endforeach()
endfunction()

# Stops at configure when a file of the layer includes one of ours from a layer above it,
# whether in quotes or in angle brackets. The layers are given from the bottom up; the
# layer itself and those below it may be included.
function(tamberlo_check_layer_includes layer)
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

    file(GLOB_RECURSE files CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/${layer}/*.h" "${PROJECT_SOURCE_DIR}/${layer}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[^<\"]*[<\"]([^/<>\"]*)/.*$" "\\1" folder "${line}")
            if(folder IN_LIST forbidden)
                file(RELATIVE_PATH name "${PROJECT_SOURCE_DIR}" "${file}")
                message(FATAL_ERROR "${name} includes from ${folder}/, a layer above ${layer}/: ${line}")
            endif()
        endforeach()
    endforeach()
endfunction()
