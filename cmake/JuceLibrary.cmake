# JUCE's modules are compiled once, into tamberlo_juce. Everything else links that
# library and sees the modules' headers and settings through its interface.

set(TAMBERLO_JUCE_MODULES
    juce_core
    juce_events
    juce_data_structures
    juce_graphics
    juce_gui_basics
    juce_audio_basics
    juce_audio_devices
    juce_audio_utils)

# Every JUCE_* setting in one place, seen alike by JUCE's sources and ours.
add_library(tamberlo_juce_settings INTERFACE)
target_compile_definitions(tamberlo_juce_settings INTERFACE
    JUCE_ALSA=1
    JUCE_JACK=1
    JUCE_JACK_CLIENT_NAME="${PROJECT_NAME}"
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    JUCE_PLUGINHOST_VST3=0
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_DARK_SPLASH_SCREEN=1
    JUCE_STANDALONE_APPLICATION=1
    # The program's name and version, written once in project(): core/AppInfo.h reads them.
    JUCE_APPLICATION_NAME_STRING="${PROJECT_NAME}"
    JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}")

include(${CMAKE_CURRENT_LIST_DIR}/JucePatches.cmake)

add_library(tamberlo_juce STATIC)
foreach(module IN LISTS TAMBERLO_JUCE_MODULES)
    target_link_libraries(tamberlo_juce PRIVATE juce::${module})
endforeach()
target_link_libraries(tamberlo_juce PRIVATE juce::juce_recommended_config_flags)

find_package(PkgConfig REQUIRED)
pkg_check_modules(TAMBERLO_CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(TAMBERLO_PNG REQUIRED IMPORTED_TARGET libpng)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)

target_link_libraries(tamberlo_juce
    PUBLIC tamberlo_juce_settings
    INTERFACE PkgConfig::TAMBERLO_CURL PkgConfig::TAMBERLO_PNG JPEG::JPEG ZLIB::ZLIB)

# JUCE opens the X11 libraries at run time and closes them at exit, which leaves the leak
# checker with stacks it cannot name. Linking them keeps them loaded, so their own
# allocations can be told apart (tests/sanitizer/lsan.supp).
if(TAMBERLO_SANITIZE)
    target_link_libraries(tamberlo_juce INTERFACE
        -Wl,--no-as-needed X11 Xext Xcursor Xinerama Xrandr Xrender -Wl,--as-needed)
endif()

# Re-export what the modules give their users, without their sources.
set(_juce_defs JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 LINUX=1
    $<IF:$<CONFIG:DEBUG>,DEBUG=1;_DEBUG=1,NDEBUG=1;_NDEBUG=1>)
foreach(module IN LISTS TAMBERLO_JUCE_MODULES ITEMS juce_audio_processors juce_audio_formats juce_gui_extra)
    list(APPEND _juce_defs JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()
target_compile_definitions(tamberlo_juce INTERFACE ${_juce_defs})
target_include_directories(tamberlo_juce SYSTEM INTERFACE "${JUCE_MODULES_DIR}")
target_compile_features(tamberlo_juce PUBLIC cxx_std_17)

function(tamberlo_strict_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wshadow -Wnon-virtual-dtor)
endfunction()
