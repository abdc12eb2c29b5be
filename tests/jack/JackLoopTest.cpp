#include "support/EngineResults.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"
#include "tests/jack/CleanMeasurement.h"
#include "tests/jack/JackServer.h"

#include <gtest/gtest.h>

namespace
{
constexpr int sampleRate = 48000;

struct JackLoopCase
{
    const char* name;
    int period;
    int addedDelay;
};

std::ostream& operator<< (std::ostream& stream, const JackLoopCase& loopCase)
{
    return stream << loopCase.name;
}

// The more cycles a second, the more often the dummy server wakes late and flags a result
// for an xrun: at a period of 64 hardly a test passes without one, so the periods here are
// 256 and 1024.
//
// JUCE reports no input latency through the delaying client and two periods of output
// latency, so the search window, five times that plus the pattern, holds delays up to
// 10 periods plus 199 samples.
const JackLoopCase jackLoopCases[] = {
    { "BareLoopAtPeriod256", 256, 0 },
    { "DelayedLoopAtPeriod256", 256, 500 },
    { "BareLoopAtPeriod1024", 1024, 0 },
    { "DelayedLoopAtPeriod1024", 1024, 500 },
};

class JackLoop : public testing::TestWithParam<JackLoopCase>
{
};
} // namespace

// JACK breaks every cycle of its graph with one period: a loop from the program's output
// back to its input returns after the added delay plus one period, exactly.
TEST_P (JackLoop, MeasuresTheAddedDelayPlusOnePeriod)
{
    const auto& loopCase = GetParam();

    JackServer server ("tamberlo-test-" + juce::String (loopCase.name).toLowerCase(), sampleRate, loopCase.period);
    ASSERT_TRUE (server.isRunning());

    LogCapture log;
    juce::AudioDeviceManager manager;
    std::unique_ptr<juce::AudioIODeviceType> jackType (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    jackType->scanForDevices();
    manager.addAudioDeviceType (std::move (jackType));
    manager.setCurrentAudioDeviceType ("JACK", false);

    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.inputDeviceName = setup.outputDeviceName = "system";
    setup.sampleRate = sampleRate;
    setup.bufferSize = loopCase.period;
    setup.inputChannels = setup.outputChannels = 1;
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
    ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), "");

    // Opening the device wires the system's capture port to our input: only the loop may.
    ASSERT_TRUE (server.disconnect ("system:capture_1", "Tamberlo:in_1"));

    if (loopCase.addedDelay > 0)
    {
        ASSERT_TRUE (server.startDelayClient (loopCase.addedDelay));
        ASSERT_TRUE (server.connect ("Tamberlo:out_1", "latent:input"));
        ASSERT_TRUE (server.connect ("latent:output", "Tamberlo:in_1"));
    }
    else
    {
        ASSERT_TRUE (server.connect ("Tamberlo:out_1", "Tamberlo:in_1"));
    }

    // JUCE's JACK device plays only through ports that are connected, and follows every
    // change of connections later, on the message thread, by restarting: let it settle on
    // the loop before the engine joins, so that no restart cuts a test short.
    ASSERT_TRUE (TestEnvironment::waitUntil ("the JACK device to play and record through the loop's ports only", [&]
                                             {
                                                 auto* device = manager.getCurrentAudioDevice();
                                                 return device != nullptr
                                                        && device->getActiveInputChannels() == juce::BigInteger (1)
                                                        && device->getActiveOutputChannels() == juce::BigInteger (1); }));
    ASSERT_TRUE (TestEnvironment::runPostedMessages());

    {
        SweepTester engine (manager);
        manager.addAudioCallback (&engine);
        EngineResults results (engine);

        RtlResult result;
        ASSERT_TRUE (measureUntilNoXrun (
            server, [&]
            { return results.measure(); },
            result));

        EXPECT_FALSE (result.deviceRestarted || result.deviceStopped || result.deviceError);
        EXPECT_EQ (result.latencySamples, loopCase.addedDelay + loopCase.period);
        EXPECT_TRUE (result.validMeasurement);
        EXPECT_EQ (result.deviceTypeName, "JACK");
        EXPECT_EQ (result.sampleRateHz, (double) sampleRate);
        EXPECT_EQ (result.bufferSizeSamples, loopCase.period);
        EXPECT_EQ (result.numInputs, 1);
        EXPECT_EQ (result.numOutputs, 1);
    }

    manager.closeAudioDevice();
}

INSTANTIATE_TEST_SUITE_P (DummyServer, JackLoop, testing::ValuesIn (jackLoopCases), [] (const auto& caseInfo)
                          { return std::string (caseInfo.param.name); });
