/*
 * Runs the whole application in this process on a simulated loop and follows a measurement from
 * the button to every place its result ends up. Program owns the application, adds the simulated
 * device type before initialising it, and keeps whether the device selector appeared in started;
 * its destructor closes alert windows and shuts the application down. The first test measures
 * once, checks the busy state, the panel, the table, the measurements log and the archive, then
 * starts a second Program to see the row, sort order and column order come back. The other tests
 * cover a measurement with no active input and the stepping of sample rate and buffer size through
 * a device's lists.
 */
#include "app/TamberloApplication.h"
#include "engine/SimulatedLoopbackDeviceType.h"
#include "support/AlertWindows.h"
#include "support/ApplicationProbe.h"
#include "support/DeviceSelectorWait.h"
#include "support/EngineResults.h"
#include "support/TestEnvironment.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

namespace
{
// Loop delay in samples; the measured latency is expected to be the buffer size plus this.
constexpr int loopDelay = 100;

// Gain 0.5 is about -6.02 dB, the return level checked below; input 32 plus output 64 latency is
// the 96 that the panel reports.
SimulatedLoopbackSettings loopSettings()
{
    SimulatedLoopbackSettings settings;
    settings.loopDelaySamples = loopDelay;
    settings.loopGain = 0.5f;
    settings.noiseRms = 0.0005f;
    settings.inputLatencySamples = 32;
    settings.outputLatencySamples = 64;
    settings.realTimePace = false;
    return settings;
}

/** The whole program in this process, on one simulated loop. */
class Program
{
public:
    // The device type has to be added before initialise, so that start-up finds the simulated
    // loop.
    Program()
    {
        app = std::make_unique<TamberloApplication>();
        probe().deviceManager().addDeviceType (std::make_unique<SimulatedLoopbackDeviceType> (loopSettings()));
        app->initialise ({});
        started = waitForDeviceSelector (mainTab());
    }

    // Open alert windows are closed before the application shuts down.
    ~Program()
    {
        AlertWindows::closeAll();
        app->shutdown();
    }

    // Builds a new probe on each call; it holds only a reference to the application.
    ApplicationProbe<TamberloApplication> probe() const { return ApplicationProbe (*app); }
    MainTab& mainTab() { return probe().mainComponent().getMainTab(); }
    LogTab& logTab() { return probe().mainComponent().getLogTab(); }
    LogTableData& resultsLog() { return probe().resultsLog(); }

    std::unique_ptr<TamberloApplication> app;
    testing::AssertionResult started = testing::AssertionFailure() << "not started";
};

// An empty file gives an empty string, since StringArray returns one for an index out of range.
juce::String lastLine (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    return lines[lines.size() - 1];
}
} // namespace

TEST (MeasurementRoad, MeasureRtlEndsInThePanelTableArchiveAndMeasurementsLog)
{
    // Kept across both program lifetimes to compare the reloaded row with the saved one.
    juce::String csvRow;
    {
        Program program;
        ASSERT_TRUE (program.started);
        auto& tab = program.mainTab();
        auto* device = program.probe().deviceManager().getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        const auto bufferSize = device->getCurrentBufferSizeSamples();
        const auto sampleRate = device->getCurrentSampleRate();

        // The click's action runs at once, so the wait state shows before any result can.
        tab.getMeasureButton().onClick();
        EXPECT_FALSE (tab.getMeasureButton().isEnabled());
        EXPECT_EQ (tab.getBusyOverlay().getParentComponent(), &tab);
        EXPECT_FALSE (tab.getNextSampleRateButton().isEnabled());
        EXPECT_FALSE (tab.getNextBufferSizeButton().isEnabled());

        ASSERT_TRUE (TestEnvironment::waitUntil ("the result to enable the button again", [&]
                                                 { return tab.getMeasureButton().isEnabled(); }));
        EXPECT_EQ (tab.getBusyOverlay().getParentComponent(), nullptr);

        const auto& result = tab.getCurrentResult();
        // With a 256-sample buffer the expected latency is 256 + 100 = 356 samples.
        const auto expectedLatency = bufferSize + loopDelay;
        ASSERT_TRUE (result.validMeasurement);
        EXPECT_EQ (result.latencySamples, expectedLatency);

        auto& panel = tab.getResultPanel();
        EXPECT_EQ (panel.getRtlSamplesLabel().getText(), juce::String (expectedLatency));
        // Samples to milliseconds at three decimals: 356 at 48000 Hz gives 7.417.
        EXPECT_EQ (panel.getRtlMsecLabel().getText(), juce::String (expectedLatency * 1000.0 / sampleRate, 3));
        EXPECT_EQ (panel.getReportedRtlLabel().getText(), "96");
        // Kilohertz at one decimal: 48000 shows as 48.0.
        EXPECT_EQ (panel.getSampleRateLabel().getText(), juce::String (sampleRate / 1000.0, 1));
        EXPECT_EQ (panel.getBufferSizeLabel().getText(), juce::String (bufferSize));
        EXPECT_EQ (panel.getReturnLevelLabel().getText(), juce::String (result.returnLevelDb, 1));
        EXPECT_NEAR (result.returnLevelDb, -6.0f, 0.5f);
        EXPECT_EQ (panel.getNoiseFloorLabel().getText(), juce::String (result.noiseFloorDb, 1));

        auto& log = program.logTab();
        auto& results = program.resultsLog();
        ASSERT_EQ (results.getNumRows(), 1);
        // Column id 18 holds the latency in samples.
        EXPECT_EQ (results.getCellTextById (0, 18), juce::String (expectedLatency));
        EXPECT_EQ (log.getTable().getListBox().getNumRows(), 1);

        csvRow = results.getCsvRow (result);
        // The row appended to the measurements log is the result's CSV row.
        EXPECT_EQ (lastLine (log.getMeasurementsLogFile()), csvRow);
        // The archive is saved on a thread of its own.
        EXPECT_TRUE (TestEnvironment::waitUntil ("the result in the archive", [&]
                                                 { return results.getArchiveFile().loadFileAsString().contains ("latencySamples=\"" + juce::String (expectedLatency) + "\""); }));
        EXPECT_TRUE (AlertWindows::findOpen().empty());

        // The user sorts by device and moves a column before quitting.
        auto& header = log.getTable().getListBox().getHeader();
        // Sorts forwards by column 3 and moves column 17 to the front; running the posted messages
        // lets the application handle the change before it is destroyed.
        header.setSortColumnId (3, true);
        header.moveColumn (17, 0);
        ASSERT_TRUE (TestEnvironment::runPostedMessages());
    }

    // A second program in the same process reloads the archive and the table layout.
    Program again;
    ASSERT_TRUE (again.started);
    auto& log = again.logTab();
    auto& results = again.resultsLog();
    ASSERT_TRUE (TestEnvironment::waitUntil ("the archive's rows", [&]
                                             { return results.isLoaded(); }));
    ASSERT_EQ (results.getNumRows(), 1);
    EXPECT_EQ (results.getCsvRow (*results.getRows()[0]), csvRow);
    auto& header = log.getTable().getListBox().getHeader();
    EXPECT_EQ (header.getSortColumnId(), 3);
    EXPECT_TRUE (header.isSortedForwards());
    EXPECT_EQ (header.getColumnIdOfIndex (0, true), 17);
}

TEST (MeasurementRoad, MeasureRtlWithoutAnActiveInputDoesNothing)
{
    Program program;
    ASSERT_TRUE (program.started);
    auto& manager = program.probe().deviceManager();
    auto setup = manager.getAudioDeviceSetup();
    // With no input channels and no default inputs, the device has no active input.
    setup.inputChannels.clear();
    setup.useDefaultInputChannels = false;
    manager.setAudioDeviceSetup (setup, true);

    auto& tab = program.mainTab();
    EngineResults results (program.probe().sweepTester());
    // triggerClick posts the click, so the posted messages are run before the check.
    tab.getMeasureButton().triggerClick();
    ASSERT_TRUE (TestEnvironment::runPostedMessages());
    ASSERT_TRUE (results.waitUntilQuiet());
    // No result arrives and the button is never left disabled.
    EXPECT_EQ (results.count(), 0);
    EXPECT_TRUE (tab.getMeasureButton().isEnabled());
    EXPECT_EQ (tab.getBusyOverlay().getParentComponent(), nullptr);
    EXPECT_EQ (program.resultsLog().getNumRows(), 0);
}

// The device's rate and buffer lists, the values it opens with, and the values expected after one
// step of each.
struct NextSettingCase
{
    const char* name;
    std::vector<double> rates;
    double openRate;
    std::vector<int> buffers;
    int openBuffer;
    double expectedRate;
    int expectedBuffer;
};

void PrintTo (const NextSettingCase& c, std::ostream* os) { *os << c.name; }
std::string nextCaseName (const testing::TestParamInfo<NextSettingCase>& param) { return param.param.name; }

class NextSetting : public testing::TestWithParam<NextSettingCase>
{
};

TEST_P (NextSetting, AppliesTheEntryAfterTheCurrentOneInTheDevicesOwnList)
{
    const auto& c = GetParam();
    TamberloApplication app;
    const ApplicationProbe probe (app);
    auto settings = loopSettings();
    settings.sampleRates = juce::Array<double> (c.rates.data(), (int) c.rates.size());
    settings.bufferSizes = juce::Array<int> (c.buffers.data(), (int) c.buffers.size());
    // The simulated device opens with the case's buffer size.
    settings.defaultBufferSize = c.openBuffer;
    probe.deviceManager().addDeviceType (std::make_unique<SimulatedLoopbackDeviceType> (settings));
    probe.deviceManager().initialiseWithDefaultDevices (1, 1);

    auto setup = probe.deviceManager().getAudioDeviceSetup();
    setup.sampleRate = c.openRate;
    setup.bufferSize = c.openBuffer;
    // An empty error string means the device took the setup.
    ASSERT_TRUE (probe.deviceManager().setAudioDeviceSetup (setup, true).isEmpty());

    // Without the device selector, whose lists would not take a rate twice.
    MainTab tab { probe.sweepTester(), probe.deviceManager() };
    tab.setUiEnabled (true);

    tab.getNextSampleRateButton().onClick();
    auto* device = probe.deviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getCurrentSampleRate(), c.expectedRate);
    EXPECT_TRUE (tab.getMeasureButton().isEnabled());

    // Stepping the buffer size keeps the sample rate that the previous step chose.
    tab.getNextBufferSizeButton().onClick();
    EXPECT_EQ (probe.deviceManager().getCurrentAudioDevice()->getCurrentBufferSizeSamples(), c.expectedBuffer);
    EXPECT_EQ (probe.deviceManager().getCurrentAudioDevice()->getCurrentSampleRate(), c.expectedRate);
}

// Stepping past the last entry wraps to the first; a repeated 48000 steps from its second place to
// 96000; 44100.3 steps to 47999.6, since rates are compared rounded.
INSTANTIATE_TEST_SUITE_P (
    DeviceLists,
    NextSetting,
    testing::Values (
        NextSettingCase { "middle_steps_on", { 44100, 48000, 96000 }, 48000, { 64, 128, 256 }, 128, 96000, 256 },
        NextSettingCase { "last_wraps_to_first", { 44100, 48000, 96000 }, 96000, { 64, 128, 256 }, 256, 44100, 64 },
        NextSettingCase { "listed_twice_takes_the_entry_after_the_second", { 48000, 44100, 48000, 96000 }, 48000, { 128, 64, 128, 256 }, 128, 96000, 256 },
        NextSettingCase { "rates_compare_rounded", { 44100.3, 47999.6, 96000 }, 44100.3, { 64, 128 }, 64, 47999.6, 128 }),
    nextCaseName);
