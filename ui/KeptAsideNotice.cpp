/*
 * Shows a non-blocking warning whose title names the unreadable file and whose text gives the
 * problem in brackets, the kept copy's full path, and then what follows from it.
 */
#include "ui/KeptAsideNotice.h"

#include <juce_gui_basics/juce_gui_basics.h>

void showKeptAsideNotice (const juce::String& whatFile, const juce::String& problem, const juce::File& keptCopy, const juce::String& consequence)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                            whatFile + " could not be read",
                                            whatFile + " could not be read (" + problem + ").\n\nIt was kept unchanged as\n"
                                                + keptCopy.getFullPathName() + "\n\n" + consequence,
                                            "OK");
}
