/*
 * Drives the main tab built from a real application through a probe, with no audio device
 * selected. Until createDeviceSelector is called the tab counts as initialising, runs its timer,
 * shows a busy overlay and keeps measuring and device-stepping buttons disabled; once it is called
 * each of these flips. The tests then check that measuring without a device changes nothing, that
 * the stepping buttons warn, that store-compare stores only valid results, and the left column's
 * layout.
 */
#include "ui/MainTab.h"
#include "app/TamberloApplication.h"
#include "support/AlertWindows.h"
#include "support/ApplicationProbe.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
class MainTabWithoutDevice : public testing::Test
{
protected:
    // Closes any box a test left open so it cannot be counted by the next test.
    void TearDown() override { AlertWindows::closeAll(); }

    // Click handlers finish through posted messages, so they are drained before the caller checks
    // the outcome.
    static void click (juce::Button& button)
    {
        button.triggerClick();
        EXPECT_TRUE (TestEnvironment::runPostedMessages());
    }

    TamberloApplication app;
    ApplicationProbe<TamberloApplication> probe { app };
    // Declared after app and probe so both exist when the tab takes the tester and device manager
    // from the probe.
    MainTab tab { probe.sweepTester(), probe.deviceManager() };
};
} // namespace

TEST_F (MainTabWithoutDevice, WaitsUntilTheDeviceSelectorExists)
{
    EXPECT_TRUE (tab.isInitialising());
    EXPECT_TRUE (tab.isTimerRunning());
    EXPECT_EQ (tab.getBusyOverlay().getParentComponent(), &tab);
    EXPECT_FALSE (tab.getMeasureButton().isEnabled());
    EXPECT_FALSE (tab.getNextSampleRateButton().isEnabled());
    EXPECT_FALSE (tab.getNextBufferSizeButton().isEnabled());
    EXPECT_TRUE (tab.getResetDeviceButton().isEnabled());

    tab.setSize (800, 466);
    tab.createDeviceSelector();

    EXPECT_FALSE (tab.isInitialising());
    EXPECT_FALSE (tab.isTimerRunning());
    ASSERT_NE (tab.getDeviceSelector(), nullptr);
    // The selector then fits its own height to its contents.
    EXPECT_EQ (tab.getDeviceSelector()->getBounds().withHeight (448), juce::Rectangle<int> (320, 8, 460, 448));
    EXPECT_EQ (tab.getBusyOverlay().getParentComponent(), nullptr);
    EXPECT_TRUE (tab.getMeasureButton().isEnabled());
    EXPECT_TRUE (tab.getNextSampleRateButton().isEnabled());
    EXPECT_TRUE (tab.getDeviceSelector()->isEnabled());
}

TEST_F (MainTabWithoutDevice, MeasureDoesNothingAndTheDeviceButtonsWarn)
{
    tab.createDeviceSelector();
    // A result on show, which a measurement would clear.
    RtlResult shown;
    shown.sampleRateHz = 48000.0;
    shown.latencySamples = 300;
    shown.validMeasurement = true;
    tab.getResultPanel().showResult (shown, {}, false);
    ASSERT_EQ (tab.getResultPanel().getSampleRateLabel().getText(), "48.0");
    ASSERT_EQ (tab.getResultPanel().getRtlSamplesLabel().getText(), "300");

    // With no device, measuring must neither show the overlay nor clear the shown result, nor
    // raise a box.
    click (tab.getMeasureButton());
    EXPECT_EQ (tab.getBusyOverlay().getParentComponent(), nullptr);
    EXPECT_TRUE (tab.getMeasureButton().isEnabled());
    EXPECT_EQ (tab.getResultPanel().getSampleRateLabel().getText(), "48.0");
    EXPECT_EQ (tab.getResultPanel().getRtlSamplesLabel().getText(), "300");
    EXPECT_TRUE (AlertWindows::findOpen().empty());

    // Both stepping buttons raise the same single warning and leave measure enabled; the box is
    // closed so the next round counts afresh.
    for (auto* button : { &tab.getNextSampleRateButton(), &tab.getNextBufferSizeButton() })
    {
        click (*button);
        const auto boxes = AlertWindows::findOpen();
        ASSERT_EQ (boxes.size(), 1u);
        EXPECT_EQ (boxes[0].title, "Tamberlo");
        EXPECT_EQ (boxes[0].message, "No audio device selected!");
        EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_TRUE (tab.getMeasureButton().isEnabled());
        AlertWindows::closeAll();
    }
}

TEST_F (MainTabWithoutDevice, StoreCompareStoresOnlyValidResults)
{
    RtlResult valid;
    valid.validMeasurement = true;
    valid.latencySamples = 300;

    RtlResult invalid;

    // Before any result.
    click (tab.getStoreCompareButton());
    EXPECT_FALSE (tab.isInCompareMode());
    EXPECT_FALSE (tab.getStoreCompareButton().getToggleState());
    // With nothing stored, the stored result keeps latencySamples at -1.
    EXPECT_EQ (tab.getStoredResult().latencySamples, -1);

    tab.showResult (valid);
    click (tab.getStoreCompareButton());
    EXPECT_TRUE (tab.isInCompareMode());
    EXPECT_TRUE (tab.getStoreCompareButton().getToggleState());
    EXPECT_EQ (tab.getStoredResult().latencySamples, 300);

    // The next result is compared with the stored one.
    auto next = valid;
    next.latencySamples = 305;
    next.sampleRateHz = 48000.0;
    tab.showResult (next);
    // 305 against the stored 300 gives a signed delta of +5.
    EXPECT_EQ (tab.getResultPanel().getRtlSamplesLabel().getTooltip(), "Stored: 300\nDelta: +5");

    tab.showResult (invalid);
    // Pressed while an invalid result is shown, the button leaves compare mode and keeps the
    // earlier stored 300.
    click (tab.getStoreCompareButton());
    EXPECT_FALSE (tab.isInCompareMode());
    EXPECT_FALSE (tab.getStoreCompareButton().getToggleState());
    EXPECT_EQ (tab.getStoredResult().latencySamples, 300);
}

TEST_F (MainTabWithoutDevice, LayoutOfTheLeftColumn)
{
    // The left column starts at x 16 with 8-pixel gaps: 16 plus 144 plus 8 gives the second
    // column's x of 168.
    tab.setSize (900, 466);
    EXPECT_EQ (tab.getResultPanel().getBounds(), juce::Rectangle<int> (16, 8, 288, 334));
    EXPECT_EQ (tab.getMeasureButton().getBounds(), juce::Rectangle<int> (16, 352, 234, 32));
    EXPECT_EQ (tab.getExtendedModeToggle().getBounds(), juce::Rectangle<int> (258, 352, 60, 32));
    EXPECT_EQ (tab.getNextSampleRateButton().getBounds(), juce::Rectangle<int> (16, 396, 144, 24));
    EXPECT_EQ (tab.getNextBufferSizeButton().getBounds(), juce::Rectangle<int> (168, 396, 136, 24));
    EXPECT_EQ (tab.getResetDeviceButton().getBounds(), juce::Rectangle<int> (16, 432, 144, 24));
    EXPECT_EQ (tab.getStoreCompareButton().getBounds(), juce::Rectangle<int> (168, 432, 136, 24));
    EXPECT_EQ (tab.getMeasureButton().getButtonText(), "Measure RTL");
    EXPECT_EQ (tab.getExtendedModeToggle().getButtonText(), "Ext");
    // The busy overlay covers the whole tab.
    EXPECT_TRUE (tab.getBusyOverlay().getBounds().contains (tab.getLocalBounds()));
}
