#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's single top-level window. */
class MainWindow final : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& name);

    void closeButtonPressed() override;

    /** Gives the main tab its audio device selector once the devices are open. */
    void createDeviceSelector();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
