/*
 * Warns the user, in an asynchronous box titled with the application's name, that Windows Audio
 * gives inconsistent latency and that ASIO is recommended.
 */
#include "ui/WindowsAudioWarning.h"

#include "core/AppInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

void showWindowsAudioWarning()
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                            AppInfo::name,
                                            "You are unlikely to get consistent latency measurements with Windows Audio (especially if you use built-in speakers & microphones).\n\nWe recommend using an ASIO driver instead.",
                                            "OK");
}
