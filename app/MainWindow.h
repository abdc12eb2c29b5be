#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/DeferredCall.h"

class MainComponent;

/** The program's single top-level window: it holds the main component and keeps its
    size, full-screen state and zoom in the settings between runs. */
class MainWindow final : public juce::DocumentWindow
{
public:
    MainWindow();
    ~MainWindow() override;

    void closeButtonPressed() override;

    /** Gives the main tab its audio device selector once the devices are open. */
    void createDeviceSelector();

    /** The window's content, owned by the window. */
    MainComponent* mainComponent = nullptr;

private:
    std::unique_ptr<juce::XmlElement> windowState;
    DeferredCall fullScreenRestore { [this]
                                     { setFullScreen (true); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
