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
    void TearDown() override { AlertWindows::closeAll(); }

    static void click (juce::Button& button)
    {
        button.triggerClick();
        EXPECT_TRUE (TestEnvironment::runPostedMessages());
    }

    TamberloApplication app;
    ApplicationProbe<TamberloApplication> probe { app };
    MainTab tab { probe.sweepTester(), probe.deviceManager() };
};
} // namespace

TEST_F (MainTabWithoutDevice, WaitsUntilTheDeviceSelectorExists)
{
    EXPECT_TRUE (tab.initialising);
    EXPECT_TRUE (tab.isTimerRunning());
    ASSERT_NE (tab.busyOverlay, nullptr);
    EXPECT_EQ (tab.busyOverlay->getParentComponent(), &tab);
    EXPECT_FALSE (tab.measureButton->isEnabled());
    EXPECT_FALSE (tab.nextSampleRateButton->isEnabled());
    EXPECT_FALSE (tab.nextBufferSizeButton->isEnabled());
    EXPECT_TRUE (tab.resetDeviceButton->isEnabled());

    tab.setSize (800, 466);
    tab.createDeviceSelector();

    EXPECT_FALSE (tab.initialising);
    EXPECT_FALSE (tab.isTimerRunning());
    ASSERT_NE (tab.deviceSelector, nullptr);
    // The selector then fits its own height to its contents.
    EXPECT_EQ (tab.deviceSelector->getBounds().withHeight (448), juce::Rectangle<int> (320, 8, 460, 448));
    EXPECT_EQ (tab.busyOverlay->getParentComponent(), nullptr);
    EXPECT_TRUE (tab.measureButton->isEnabled());
    EXPECT_TRUE (tab.nextSampleRateButton->isEnabled());
    EXPECT_TRUE (tab.deviceSelector->isEnabled());
}

TEST_F (MainTabWithoutDevice, MeasureDoesNothingAndTheDeviceButtonsWarn)
{
    tab.createDeviceSelector();
    // A result on show, which a measurement would clear.
    RtlResult shown;
    shown.sampleRateHz = 48000.0;
    shown.latencySamples = 300;
    shown.validMeasurement = true;
    tab.resultPanel->showResult (shown, {}, false);
    ASSERT_EQ (tab.resultPanel->sampleRateLabel.getText(), "48.0");
    ASSERT_EQ (tab.resultPanel->rtlSamplesLabel.getText(), "300");

    click (*tab.measureButton);
    EXPECT_EQ (tab.busyOverlay->getParentComponent(), nullptr);
    EXPECT_TRUE (tab.measureButton->isEnabled());
    EXPECT_EQ (tab.resultPanel->sampleRateLabel.getText(), "48.0");
    EXPECT_EQ (tab.resultPanel->rtlSamplesLabel.getText(), "300");
    EXPECT_TRUE (AlertWindows::findOpen().empty());

    for (auto* button : { tab.nextSampleRateButton.get(), tab.nextBufferSizeButton.get() })
    {
        click (*button);
        const auto boxes = AlertWindows::findOpen();
        ASSERT_EQ (boxes.size(), 1u);
        EXPECT_EQ (boxes[0].title, "Tamberlo");
        EXPECT_EQ (boxes[0].message, "No audio device selected!");
        EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_TRUE (tab.measureButton->isEnabled());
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
    click (*tab.storeCompareButton);
    EXPECT_FALSE (tab.compareMode);
    EXPECT_FALSE (tab.storeCompareButton->getToggleState());
    EXPECT_EQ (tab.storedResult.latencySamples, -1);

    tab.showResult (valid);
    click (*tab.storeCompareButton);
    EXPECT_TRUE (tab.compareMode);
    EXPECT_TRUE (tab.storeCompareButton->getToggleState());
    EXPECT_EQ (tab.storedResult.latencySamples, 300);

    // The next result is compared with the stored one.
    auto next = valid;
    next.latencySamples = 305;
    next.sampleRateHz = 48000.0;
    tab.showResult (next);
    EXPECT_EQ (tab.resultPanel->rtlSamplesLabel.getTooltip(), "Stored: 300\nDelta: +5");

    tab.showResult (invalid);
    click (*tab.storeCompareButton);
    EXPECT_FALSE (tab.compareMode);
    EXPECT_FALSE (tab.storeCompareButton->getToggleState());
    EXPECT_EQ (tab.storedResult.latencySamples, 300);
}

TEST_F (MainTabWithoutDevice, LayoutOfTheLeftColumn)
{
    tab.setSize (900, 466);
    EXPECT_EQ (tab.resultPanel->getBounds(), juce::Rectangle<int> (16, 8, 288, 334));
    EXPECT_EQ (tab.measureButton->getBounds(), juce::Rectangle<int> (16, 352, 234, 32));
    EXPECT_EQ (tab.extendedModeToggle->getBounds(), juce::Rectangle<int> (258, 352, 60, 32));
    EXPECT_EQ (tab.nextSampleRateButton->getBounds(), juce::Rectangle<int> (16, 396, 144, 24));
    EXPECT_EQ (tab.nextBufferSizeButton->getBounds(), juce::Rectangle<int> (168, 396, 136, 24));
    EXPECT_EQ (tab.resetDeviceButton->getBounds(), juce::Rectangle<int> (16, 432, 144, 24));
    EXPECT_EQ (tab.storeCompareButton->getBounds(), juce::Rectangle<int> (168, 432, 136, 24));
    EXPECT_EQ (tab.measureButton->getButtonText(), "Measure RTL");
    EXPECT_EQ (tab.extendedModeToggle->getButtonText(), "Ext");
    EXPECT_TRUE (tab.busyOverlay->getBounds().contains (tab.getLocalBounds()));
}
