// The analysis of one capture, and its hot loop, the correlation, written plainly and
// as the engine computes it. Run by hand (figures vary with the machine), in a Release
// build: build-release/benchmarks/AnalysisBenchmark

#include "JuceBenchmarkMain.h"
#include "engine/CaptureAnalysis.h"
#include "engine/Correlation.h"
#include "engine/SweepTester.h"
#include "support/EngineResults.h"
#include "support/FaultInjectingLoopbackDeviceType.h"
#include "support/PlainCorrelation.h"
#include "support/SweepTesterProbe.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

namespace
{
constexpr int maxChannels = 32;

/** Drops the lines of the measurement that makes the capture; the analysis measured
    here keeps its own lines, charts included, in its outcome. */
struct SilentLogger final : juce::Logger
{
    void logMessage (const juce::String&) override {}
};

/** One case: the active inputs, how many of them are looped back (the others only
    hear noise and so get a chart of the whole search window), the reported round trip
    and the length of the test. */
struct CaptureCase
{
    int numChannels;
    int numLooped;
    int reportedRoundTrip;
    bool extended;
};

/** An engine that has measured a loop on a simulated device in the given case; the
    device then stands still. */
struct MeasuredCapture
{
    explicit MeasuredCapture (const CaptureCase& captureCase)
    {
        juce::Logger::setCurrentLogger (&logger);
        const int numChannels = captureCase.numChannels;
        const int reportedRoundTrip = captureCase.reportedRoundTrip;

        FaultInjectingLoopbackDevice::Settings settings;
        settings.realTimePace = false;
        settings.loopDelaySamples = 300;
        settings.noiseRms = 0.01f;
        settings.inputLatencySamples = reportedRoundTrip / 2;
        settings.outputLatencySamples = reportedRoundTrip - reportedRoundTrip / 2;
        settings.inputChannelNames.clear();
        settings.outputChannelNames.clear();

        for (int channel = 1; channel <= maxChannels; ++channel)
        {
            settings.inputChannelNames.add ("In " + juce::String (channel));
            settings.outputChannelNames.add ("Out " + juce::String (channel));
        }

        manager.addAudioDeviceType (std::make_unique<FaultInjectingLoopbackDeviceType> (settings));
        manager.setCurrentAudioDeviceType (SimulatedLoopbackDeviceType::defaultTypeName, false);

        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = settings.deviceName;
        setup.sampleRate = 48000.0;
        setup.bufferSize = 256;
        setup.inputChannels.setRange (0, numChannels, true);
        // An input hears the pattern only when the output of the same number plays it.
        setup.outputChannels.setRange (0, captureCase.numLooped, true);
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        manager.setAudioDeviceSetup (setup, true);
        manager.addAudioCallback (&engine);
        engine.setExtendedMode (captureCase.extended);

        EngineResults results (engine);
        measured = results.measure (20000).has_value();

        auto* device = dynamic_cast<FaultInjectingLoopbackDevice*> (manager.getCurrentAudioDevice());
        device->holdAtSample (device->getSampleClock());

        roundTrip = reportedRoundTrip;
        window = CaptureAnalysis::searchWindowFor (SweepTesterProbe (engine).testSignal(), roundTrip, SweepTesterProbe (engine).capture().getNumSamples());
    }

    ~MeasuredCapture()
    {
        manager.removeAudioCallback (&engine);
        manager.closeAudioDevice();
        juce::Logger::setCurrentLogger (nullptr);
    }

    /** Correlates every channel of the capture over the analysis window. */
    template <typename Correlate>
    float correlateAllChannels (Correlate correlate, std::vector<float>& lags) const
    {
        const auto& capture = SweepTesterProbe (engine).capture();
        const auto* pattern = SweepTesterProbe (engine).testSignal().getPattern();
        lags.resize ((size_t) (window.end - window.start));
        float sum = 0.0f;

        for (int channel = 0; channel < capture.getNumChannels(); ++channel)
        {
            correlate (pattern, TestSignal::patternLength, capture.getReadPointer (channel), capture.getNumSamples(), window.start, window.end - window.start, lags.data());
            sum += lags.back();
        }

        return sum;
    }

    SilentLogger logger;
    juce::AudioDeviceManager manager;
    SweepTester engine { manager };
    bool measured = false;
    int roundTrip = 0;
    CaptureAnalysis::SearchWindow window;

    /** The analysis of the capture, as the engine has it made. */
    CaptureAnalysis::Outcome analyse() const
    {
        return CaptureAnalysis::analyse (SweepTesterProbe (engine).capture(), SweepTesterProbe (engine).testSignal(), window, roundTrip, false);
    }
};

void setUpCase (benchmark::State& state, std::unique_ptr<MeasuredCapture>& capture)
{
    capture = std::make_unique<MeasuredCapture> (CaptureCase { (int) state.range (0), (int) state.range (1), (int) state.range (2), state.range (3) != 0 });

    if (! capture->measured)
        state.SkipWithError ("The simulated device gave no result");

    state.counters["lags"] = (double) (capture->window.end - capture->window.start);
}

void analyseCapture (benchmark::State& state)
{
    std::unique_ptr<MeasuredCapture> capture;
    setUpCase (state, capture);

    for (auto _ : state)
        benchmark::DoNotOptimize (capture->analyse());
}

/** The correlation alone, over every channel, with the plain or the fast loop. */
template <typename Correlate>
void correlate (benchmark::State& state, Correlate correlator)
{
    std::unique_ptr<MeasuredCapture> capture;
    setUpCase (state, capture);
    std::vector<float> lags;

    for (auto _ : state)
        benchmark::DoNotOptimize (capture->correlateAllChannels (correlator, lags));
}

void captureCases (benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames ({ "channels", "looped", "roundTrip", "extended" })->Unit (benchmark::kMillisecond);

    // Every input looped back.
    for (const int channels : { 1, 8, 32 })
        for (const int roundTrip : { 256, 2048, 16384 })
            benchmark->Args ({ channels, channels, roundTrip, 0 });

    // The usual case: one looped input among many.
    for (const int channels : { 8, 32 })
        for (const int roundTrip : { 2048, 20000 })
            for (const int extended : { 0, 1 })
                benchmark->Args ({ channels, 1, roundTrip, extended });
}
} // namespace

BENCHMARK_CAPTURE (correlate, plain, correlatePlainly)->Apply (captureCases);
BENCHMARK_CAPTURE (correlate, fast, correlateWithPattern)->Apply (captureCases);
BENCHMARK (analyseCapture)->Apply (captureCases);

int main (int argc, char** argv) { return runBenchmarksWithJuce (argc, argv); }
