#include "ui/MainComponent.h"

#include "ui/AboutComponent.h"
#include "ui/DesktopZoom.h"
#include "ui/ResultWarning.h"

#include <cmath>

namespace
{
const juce::Colour tabColour { 0xff303030 };
const juce::Colour zoomButtonColour { 0x20ffffff };
constexpr int headerHeight = 112;
constexpr int tabBarDepth = 30;
} // namespace

MainComponent::MainComponent (SweepTester& engineToShow,
                              juce::AudioDeviceManager& deviceManager,
                              LogTableData& resultsLog,
                              ClearableFileLogger& measurementsLog,
                              ClearableFileLogger* debugLog)
    : mainTab (engineToShow, deviceManager), logTab (resultsLog, measurementsLog, debugLog), engine (engineToShow)
{
    setTooltip ("Use Ctrl + Mouse Wheel to zoom, double click to reset to 100%");

    addAndMakeVisible (tabs);
    tabs.setTabBarDepth (tabBarDepth);
    tabs.addTab (juce::translate ("Main"), tabColour, &mainTab, false);
    tabs.addTab (juce::translate ("Log"), tabColour, &logTab, false);
    tabs.addTab (juce::translate ("About"), tabColour, new AboutComponent(), true);
    tabs.setCurrentTabIndex (0);
    tabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colour (0x00000000));

    engine.addChangeListener (this);

    addAndMakeVisible (zoomInButton);
    zoomInButton.setTooltip (juce::translate ("Zoom in"));
    zoomInButton.setButtonText (juce::translate ("+"));
    zoomInButton.onClick = [this]
    { changeZoom (true); };

    addAndMakeVisible (zoomOutButton);
    zoomOutButton.setTooltip (juce::translate ("Zoom out"));
    zoomOutButton.setButtonText (juce::CharPointer_UTF8 ("\xe2\x80\x93"));
    zoomOutButton.onClick = [this]
    { changeZoom (false); };

    for (auto* button : { &zoomInButton, &zoomOutButton })
    {
        button->setColour (juce::TextButton::buttonColourId, zoomButtonColour);
        button->setColour (juce::TextButton::buttonOnColourId, zoomButtonColour);
        button->setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    }

    setSize (200, 200);
}

MainComponent::~MainComponent()
{
    // No change message may reach this component once it is gone.
    engine.removeChangeListener (this);
}

void MainComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    tabs.setBounds (0, headerHeight, w, h - headerHeight);
    zoomInButton.setBounds (w - 47, h - 25, 21, 21);
    zoomOutButton.setBounds (w - 70, h - 25, 21, 21);

    // A new frame or display comes with a new layout; the zoom changes outside it.
    if (isZoomRestored)
        restoredZoomCheck.trigger();
}

void MainComponent::changeZoom (bool zoomIn)
{
    const auto current = juce::Desktop::getInstance().getGlobalScaleFactor();
    auto scale = zoomIn ? current + 0.1f : current - 0.1f;
    scale = scale < minZoom ? minZoom : juce::jmin (maxZoom, scale);

    if (scale > current && ! fitsOnItsDisplay (scale))
        return;

    setChosenZoom (scale);
}

void MainComponent::setChosenZoom (float scale)
{
    isZoomRestored = false;
    chosenZoom = scale;
    DesktopZoom::setScaleFactor (scale);
}

void MainComponent::restoreZoom (float storedZoom)
{
    chosenZoom = storedZoom;
    isZoomRestored = true;
    DesktopZoom::setScaleFactor (storedZoom);
    fitRestoredZoom();
}

void MainComponent::fitRestoredZoom()
{
    // The steps of the zoom-out button, down to its lowest zoom at most.
    const auto current = juce::Desktop::getInstance().getGlobalScaleFactor();
    auto scale = current;

    while (scale > minZoom && ! fitsOnItsDisplay (scale))
        scale = juce::jmax (minZoom, scale - 0.1f);

    DesktopZoom::setScaleFactor (scale);
}

bool MainComponent::fitsOnItsDisplay (float scale) const
{
    const auto* peer = getPeer();
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // A restored zoom is fitted before the window shows, to the display it opens on; a
    // component in no window otherwise has no display to fit.
    const auto* display = peer != nullptr ? displays.getDisplayForRect (getScreenBounds())
                                          : (isZoomRestored ? displays.getPrimaryDisplay() : nullptr);

    if (display == nullptr)
        return true;

    // In pixels of the screen at its own scale, without the zoom: the units of the frame.
    const auto knownFrame = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize {};
    const auto frame = knownFrame ? *knownFrame : juce::BorderSize<int>();
    // JUCE rounds the display's size in pixels, divided by the zoom, to the nearest logical
    // pixel; the smallest size that rounds so is the room that surely is there.
    const auto zoom = (double) juce::Desktop::getInstance().getGlobalScaleFactor();
    const auto surePixels = [zoom] (int logical)
    { return std::ceil ((logical - 0.5) * zoom - 1.0e-6); };

    return std::ceil (minimumWidth * (double) scale) + frame.getLeftAndRight() <= surePixels (display->userArea.getWidth())
           && std::ceil (minimumHeight * (double) scale) + frame.getTopAndBottom() <= surePixels (display->userArea.getHeight());
}

void MainComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (event.mods.isCtrlDown() && ! wheel.isInertial)
        changeZoom (wheel.deltaY >= 0.0f);
}

void MainComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    setChosenZoom (1.0f);
}

void MainComponent::createDeviceSelector()
{
    mainTab.createDeviceSelector();
}

void MainComponent::storeEditsInProgress()
{
    logTab.storeNoteBeingEdited();
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &engine)
        return;

    const auto result = engine.getResult();
    mainTab.showResult (result);
    logTab.addResult (result);

    // A test that the loss of its device ended is told in the one box about the loss,
    // whose advice fits a driver or server that has gone.
    if (result.deviceStopped && mainTab.tellLossOfDevice())
        return;

    ResultWarning::showFor (result);
}
