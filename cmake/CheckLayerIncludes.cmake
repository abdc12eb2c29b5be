cmake_minimum_required(VERSION 3.22)

# Run by the build (cmake -P): fails when a file of LAYER in SOURCE_DIR includes from one of
# the FORBIDDEN folders (separated by commas), otherwise touches STAMP.

string(REPLACE "," ";" forbidden "${FORBIDDEN}")
file(GLOB_RECURSE files "${SOURCE_DIR}/${LAYER}/*.h" "${SOURCE_DIR}/${LAYER}/*.cpp")

foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[^<\"]*[<\"]([^/<>\"]*)/.*$" "\\1" folder "${line}")
        if(folder IN_LIST forbidden)
            file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
            message(FATAL_ERROR "${name} includes from ${folder}/, a layer above ${LAYER}/: ${line}")
        endif()
    endforeach()
endforeach()

file(TOUCH "${STAMP}")
