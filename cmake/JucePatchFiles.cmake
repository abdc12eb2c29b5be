# Stops with a message naming the file when a patch of JUCE changes, creates or deletes any
# file but an existing .cpp file of the module.
function(tamberlo_require_cpp_only_patch juce_patch)
    file(STRINGS "${juce_patch}" _patched_files REGEX "^(---|\\+\\+\\+) ")
    if(NOT _patched_files)
        message(FATAL_ERROR "JUCE patch ${juce_patch} changes no file")
    endif()
    foreach(_line IN LISTS _patched_files)
        string(REGEX REPLACE "^(---|\\+\\+\\+) ([^\t]*).*$" "\\2" _patched_file "${_line}")
        if(NOT _patched_file MATCHES "^[ab]/.+\\.cpp$")
            message(FATAL_ERROR "JUCE patch ${juce_patch} changes ${_patched_file}: a patch may "
                                "change only the .cpp files of a module, as the rest of the program "
                                "still reads the packaged module's headers")
        endif()
    endforeach()
endfunction()

# Run as a script (cmake -DJUCE_PATCH=<file> -P JucePatchFiles.cmake), it checks one patch.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_minimum_required(VERSION 3.22)
    tamberlo_require_cpp_only_patch("${JUCE_PATCH}")
endif()
