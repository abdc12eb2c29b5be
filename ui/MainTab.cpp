/*
 * Runs the Main tab: it builds the measure, Ext, device and store/compare controls plus the result
 * panel, then holds the tab in a wait state until the start-up code calls createDeviceSelector.
 * The wait state is a busy overlay with a wait cursor, disabled buttons and, while initialising is
 * true, a spinner repainted by the timer. A measurement goes measureClicked, then the engine's
 * run, then showResult, which fills the panel and leaves the wait state. The device buttons change
 * the device manager's setup directly. storeCompareClicked copies the current result into
 * storedResult, which later showResult calls use for comparison.
 */
#include "ui/MainTab.h"

#include "core/AppInfo.h"
#include "ui/TextButtons.h"

MainTab::MainTab (SweepTester& engineToUse, juce::AudioDeviceManager& deviceManagerToUse)
    : engine (engineToUse), deviceManager (deviceManagerToUse)
{
    measureButton = makeTextButton (*this,
                                    "Measure RTL",
                                    "Use this to make a measurement based on the current device selection and settings - results will be added to the log",
                                    [this]
                                    { measureClicked(); });

    // The toggle only forwards its state to the engine when clicked; the tab keeps no copy of it.
    extendedModeToggle = std::make_unique<juce::ToggleButton>();
    addAndMakeVisible (*extendedModeToggle);
    extendedModeToggle->setTooltip (juce::translate ("Extended measurement length from ~0.5 second up to ~5 seconds"));
    extendedModeToggle->setButtonText (juce::translate ("Ext"));
    extendedModeToggle->setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    extendedModeToggle->setColour (juce::ToggleButton::tickColourId, juce::Colours::white);
    extendedModeToggle->onClick = [this]
    { extendedModeClicked(); };

    resultPanel = std::make_unique<MostRecentResultPanel>();
    addAndMakeVisible (*resultPanel);

    nextSampleRateButton = makeTextButton (*this,
                                           "Next sample rate",
                                           "Use this to reconfigure to the next highest sample rate (note that this may fail if the current buffer size is not supported at the next highest sample rate)",
                                           [this]
                                           { selectNextSampleRate(); });
    nextBufferSizeButton = makeTextButton (*this,
                                           "Next buffer size",
                                           "Use this to reconfigure to the next buffer size (does not work for ASIO devices from Steinberg or RME which strictly adhere to the ASIO spec)",
                                           [this]
                                           { selectNextBufferSize(); });
    resetDeviceButton = makeTextButton (*this,
                                        "Reset audio device",
                                        "Use this to reset the audio device to defaults",
                                        [this]
                                        { resetAudioDevice(); });
    storeCompareButton = makeTextButton (*this,
                                         "Store/Compare",
                                         "Store the current measurement so comparison with future measurements can be shown in tooltips",
                                         [this]
                                         { storeCompareClicked(); });

    // Starts in the wait state. The 50 ms timer repaints about 20 times a second so the spinner in
    // paint turns until createDeviceSelector stops the timer.
    setUiEnabled (false);
    setSize (800, 466);
    startTimer (50);
}

// Releases the children in a fixed order, overlay and selector first, instead of leaving the order
// to member destruction.
MainTab::~MainTab()
{
    busyOverlay = nullptr;
    deviceSelector = nullptr;
    measureButton = nullptr;
    extendedModeToggle = nullptr;
    resultPanel = nullptr;
    nextSampleRateButton = nullptr;
    nextBufferSizeButton = nullptr;
    resetDeviceButton = nullptr;
    storeCompareButton = nullptr;
}

//==============================================================================
void MainTab::paint (juce::Graphics& g)
{
    // The tab paints only during start-up; after that its children cover everything it would draw.
    if (! initialising)
        return;

    const auto w = getWidth();
    const auto h = getHeight();

    // A 60 px spinner centred across the tab and 50 px above its middle; at 800 x 466 it sits at x
    // 370, y 153.
    getLookAndFeel().drawSpinningWaitAnimation (g, juce::Colour (0xffd3d3d3), (w - 60) / 2, (h - 60) / 2 - 50, 60, 60);

    g.setFont (13.0f);
    g.setColour (juce::Colour (0xff808080));
    // The caption box is 90 px wide and as tall as the tab, so centred justification puts the text
    // in its middle; at 800 px wide it starts at x 355.
    g.drawFittedText ("Initialising devices...", (w - 90) / 2, 0, 90, h, juce::Justification::centred, 2, 1.0f);
}

void MainTab::resized()
{
    // Fixed pixel layout for the left column, which spans x 16 to about 318; the selector fills
    // the rest.
    resultPanel->setBounds (16, 8, 288, 334);
    measureButton->setBounds (16, 352, 234, 32);
    extendedModeToggle->setBounds (258, 352, 60, 32);
    nextSampleRateButton->setBounds (16, 396, 144, 24);
    nextBufferSizeButton->setBounds (168, 396, 136, 24);
    resetDeviceButton->setBounds (16, 432, 144, 24);
    storeCompareButton->setBounds (168, 432, 136, 24);

    // The selector exists only after start-up. Its width leaves a 20 px right margin, so at 800 px
    // wide it is 460 px.
    if (deviceSelector != nullptr)
        deviceSelector->setBounds (320, 8, getWidth() - 340, 448);
}

void MainTab::timerCallback() { repaint(); }

//==============================================================================
void MainTab::setUiEnabled (bool enabled)
{
    if (! enabled)
    {
        // Each call with false makes a fresh overlay; resetting the unique_ptr destroys any
        // earlier one, and JUCE removes a destroyed component from its parent.
        busyOverlay = std::make_unique<juce::Component>();
        // Sized before it has a parent, the overlay takes the whole display, so it keeps
        // covering the tab when the window grows during the wait.
        busyOverlay->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
        busyOverlay->setMouseCursor (juce::MouseCursor::WaitCursor);
        addAndMakeVisible (*busyOverlay);
    }
    else if (busyOverlay != nullptr)
    {
        // The overlay is only detached, not freed, so getBusyOverlay can still dereference it
        // after the wait ends.
        removeChildComponent (busyOverlay.get());
    }

    // Only these three buttons and the selector change state. Ext, reset and store/compare keep
    // theirs; while the overlay is a child, it lies over them.
    measureButton->setEnabled (enabled);
    nextSampleRateButton->setEnabled (enabled);
    nextBufferSizeButton->setEnabled (enabled);

    if (deviceSelector != nullptr)
        deviceSelector->setEnabled (enabled);
}

void MainTab::createDeviceSelector()
{
    // JUCE's arguments: 1 to 1024 input channels, 1 to 1024 output channels, no MIDI input or
    // output sections, channels not shown as stereo pairs, advanced options not hidden behind a
    // button.
    deviceSelector = std::make_unique<juce::AudioDeviceSelectorComponent> (deviceManager, 1, 1024, 1, 1024, false, false, false, false);
    deviceSelector->setItemHeight (20);
    addAndMakeVisible (*deviceSelector);
    lostDeviceRecovery.watch (*deviceSelector);

    // Clearing the flag stops the spinner in paint and lets resetAudioDevice act. The timer is no
    // longer needed once the spinner is gone.
    initialising = false;
    stopTimer();

    setUiEnabled (true);
    // resized ran before the selector existed, so it is run again to give the selector its bounds.
    resized();
}

// Ends the wait that measureClicked began. The panel gets the stored result and the compare flag
// as they stand at this moment.
void MainTab::showResult (RtlResult result)
{
    currentResult = std::move (result);
    resultPanel->showResult (currentResult, storedResult, compareMode);
    setUiEnabled (true);
}

//==============================================================================
bool MainTab::warnIfNoDevice() const
{
    // The message box is asynchronous, so the caller returns at once and the user dismisses the
    // box later.
    if (deviceManager.getCurrentAudioDevice() != nullptr)
        return false;

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, AppInfo::name, "No audio device selected!", "OK");
    return true;
}

// Unlike the device buttons, a failed check here returns without any message.
void MainTab::measureClicked()
{
    // A device that has stopped (its driver or server gone) would only give a record of
    // its stop, with no latency in it: there is nothing to measure until it runs again.
    if (auto* device = deviceManager.getCurrentAudioDevice(); device == nullptr || ! device->isOpen() || ! device->isPlaying())
        return;

    const auto setup = deviceManager.getAudioDeviceSetup();

    // A measurement needs at least one active input and one active output channel.
    if (setup.inputChannels.countNumberOfSetBits() == 0 || setup.outputChannels.countNumberOfSetBits() == 0)
        return;

    // The wait starts before the engine is started, and the panel shows "--" until showResult ends
    // the wait.
    setUiEnabled (false);
    engine.startMeasurement();
    resultPanel->clear();
}

void MainTab::extendedModeClicked()
{
    engine.setExtendedMode (extendedModeToggle->getToggleState());
}

// Scans the whole list, so with duplicates the last match counts. For example, with rates 44100,
// 48000 and 96000 and a current rate of 96000, the index is 2 and (2 + 1) % 3 = 0 picks 44100.
// When nothing matches, only the brief wait toggle happens.
template <typename Value>
void MainTab::selectNextSetting (const juce::Array<Value>& available,
                                 const std::function<bool (Value)>& isCurrent,
                                 const std::function<void (juce::AudioDeviceManager::AudioDeviceSetup&, Value)>& apply)
{
    setUiEnabled (false);

    int currentIndex = -1;
    for (int i = 0; i < available.size(); ++i)
        if (isCurrent (available[i]))
            currentIndex = i;

    if (currentIndex >= 0)
    {
        auto setup = deviceManager.getAudioDeviceSetup();
        apply (setup, available[(currentIndex + 1) % available.size()]);
        // Passing true makes the device manager treat the new setup as the user's chosen device.
        deviceManager.setAudioDeviceSetup (setup, true);
    }

    setUiEnabled (true);
}

void MainTab::selectNextSampleRate()
{
    if (warnIfNoDevice())
        return;

    auto* device = deviceManager.getCurrentAudioDevice();
    // Rates are compared after rounding to whole hertz, so a device reporting 44099.9 still
    // matches a listed 44100.
    const auto current = juce::roundToInt (device->getCurrentSampleRate());

    selectNextSetting<double> (
        device->getAvailableSampleRates(),
        [current] (double rate)
        { return juce::roundToInt (rate) == current; },
        [] (juce::AudioDeviceManager::AudioDeviceSetup& setup, double rate)
        { setup.sampleRate = rate; });
}

void MainTab::selectNextBufferSize()
{
    if (warnIfNoDevice())
        return;

    auto* device = deviceManager.getCurrentAudioDevice();
    // Buffer sizes are whole sample counts, so they are compared exactly.
    const auto current = device->getCurrentBufferSizeSamples();

    selectNextSetting<int> (
        device->getAvailableBufferSizes(),
        [current] (int size)
        { return size == current; },
        [] (juce::AudioDeviceManager::AudioDeviceSetup& setup, int size)
        { setup.bufferSize = size; });
}

void MainTab::resetAudioDevice()
{
    // Until the start-up hands it over, the device manager is the start-up thread's alone.
    if (initialising)
        return;

    // Looks again first, so a driver or server that has come back since the last scan is
    // found (JUCE scans a type only once unless told to).
    if (auto* type = deviceManager.getCurrentDeviceTypeObject())
        type->scanForDevices();

    // A device that has stopped on its own (its driver or server went away) cannot be
    // opened again; once it is let go, a new one is made.
    if (auto* device = deviceManager.getCurrentAudioDevice(); device != nullptr && ! device->isPlaying())
        deviceManager.closeAudioDevice();

    // Asks for one input and one output channel on the default devices.
    deviceManager.initialiseWithDefaultDevices (1, 1);

    auto setup = deviceManager.getAudioDeviceSetup();
    // Input channel 0 is forced on, and the default-input flag is cleared so the device manager
    // uses this bit mask rather than its own default.
    setup.inputChannels.setBit (0);
    setup.useDefaultInputChannels = false;
    deviceManager.setAudioDeviceSetup (setup, true);
}

void MainTab::storeCompareClicked()
{
    // Only a valid result can be stored. Pressing the button without one turns compare mode off
    // but leaves the old storedResult in place.
    if (currentResult.validMeasurement)
    {
        storedResult = currentResult;
        compareMode = true;
    }
    else
    {
        compareMode = false;
    }

    // dontSendNotification keeps the button's state in step without firing its onClick again. The
    // panel's tooltips change only at the next showResult.
    storeCompareButton->setToggleState (compareMode, juce::dontSendNotification);
}
