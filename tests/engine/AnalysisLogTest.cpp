/*
 * Measures through a loopback rig and checks the analysis lines the engine logs under "RTL
 * Measurement: ", the correlation chart that ends them, and the result. A worked example fixes
 * every line: a loop of 300 samples against a reported round trip of 288. A silent capture covers
 * failure, and a driver reporting no latency covers a clipped chart. makeCorrelationChart is also
 * called directly to pin the character, with its UTF-8 bytes, for each correlation value, and a
 * file logger shows that those bytes reach a log file unchanged.
 */
#include "engine/CorrelationChart.h"
#include "support/TestEnvironment.h"
#include "tests/engine/LoopbackRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const juce::String prefix ("RTL Measurement: ");

/** The loop of the worked example: the pattern returns unchanged after 300 samples at
    48000 Hz, and the driver reports a round trip of 288 samples. */
LoopbackRig::Setup workedExample()
{
    LoopbackRig::Setup setup;
    setup.sampleRate = 48000.0;
    setup.bufferSize = 256;
    // The buffer adds its own 256 samples, so 44 + 256 gives the 300-sample return.
    setup.settings.loopDelaySamples = 300 - 256;
    // 144 in plus 144 out is the reported round trip of 288.
    setup.settings.inputLatencySamples = 144;
    setup.settings.outputLatencySamples = 144;
    return setup;
}

juce::StringArray analysisLines (const LogCapture& log)
{
    juce::StringArray lines;

    // Keeps only the summary and per-channel lines, so other lines with the prefix do not change
    // the counts checked below.
    for (const auto& line : log.getLinesStartingWith (prefix))
        if (line.contains ("Auto-correlation") || line.contains ("Ch = "))
            lines.add (line);

    return lines;
}

/** The characters of a chart line between "| " and " |". */
juce::String chartOf (const juce::String& line)
{
    // Cutting at the last " |" keeps any spaces inside the chart, which a blank chart consists of
    // entirely.
    return line.fromFirstOccurrenceOf ("| ", false, false).upToLastOccurrenceOf (" |", false, false);
}

std::string bytesOf (const juce::String& text)
{
    // toStdString gives UTF-8, so multi-byte chart characters are compared byte for byte.
    return text.toStdString();
}
} // namespace

TEST (AnalysisLog, WorkedExampleLineForLine)
{
    LoopbackRig rig;
    ASSERT_EQ (rig.open (workedExample()), "");
    const auto result = rig.measure();
    ASSERT_TRUE (result.has_value());

    const auto lines = analysisLines (rig.log());
    // Four lines: the summary, the channel's figures, its result and its chart.
    ASSERT_EQ (lines.size(), 4);
    EXPECT_EQ (lines[0], prefix + "Auto-correlation detection method, reported RTL = 288, return level = -0.0dB, noise floor = -250.0dB");
    EXPECT_EQ (lines[1], prefix + "Ch = 0, correlation avg = 0.01247, correlation peak = 50.11872, correlation peak index = 301, number of peaks = 1, test pattern start = 6050, test pattern length = 200");
    EXPECT_EQ (lines[2], prefix + "Ch = 0, measured RTL = 300");
    EXPECT_TRUE (lines[3].startsWith (prefix + "Ch = 0, correlation chart: | "));
    EXPECT_TRUE (lines[3].endsWith (" |"));

    const auto chart = chartOf (lines[3]);
    // The chart is a span of 200 lags around the peak, not the whole window of 288 × 5 + 201 lags.
    EXPECT_EQ (chart.length(), 200);
    // Lag 301 is the 102nd character: the chart starts 100 lags before the delay of 300.
    EXPECT_EQ (chart.substring (94, 109), juce::String (juce::CharPointer_UTF8 ("-=oO###\xe2\x96\x88###Oo=-")));
    // 0x2588, the full block, marks the peak.
    EXPECT_EQ (chart[101], (juce::juce_wchar) 0x2588);

    EXPECT_EQ (result->latencySamples, 300);
    EXPECT_TRUE (result->validMeasurement);
    EXPECT_FALSE (result->suspectResult); // 300 lies between 288 x 0.99 and 288 x 1.25
}

TEST (AnalysisLog, SilentCaptureLines)
{
    auto setup = workedExample();
    // With no gain nothing returns, so the capture holds only the floor and correlation must fail.
    setup.settings.loopGain = 0.0f;

    LoopbackRig rig;
    ASSERT_EQ (rig.open (setup), "");
    const auto result = rig.measure();
    ASSERT_TRUE (result.has_value());

    const auto lines = analysisLines (rig.log());
    ASSERT_EQ (lines.size(), 4);
    EXPECT_EQ (lines[0], prefix + "Auto-correlation detection method, reported RTL = 288, return level = -247.0dB, noise floor = -250.0dB");
    EXPECT_EQ (lines[1], prefix + "Ch = 0, correlation avg = 0.00000, correlation peak = 0.00000, correlation peak index = -1, number of peaks = 0, test pattern start = 6050, test pattern length = 200");
    EXPECT_EQ (lines[2], prefix + "Ch = 0, correlation failed - no RTL measurement");
    // Every lag of the window, 288 x 5 + 201 of them, as a space.
    EXPECT_EQ (lines[3], prefix + "Ch = 0, correlation chart: | " + juce::String::repeatedString (" ", 288 * 5 + 201) + " |");

    // -1 is the latency reported when correlation fails.
    EXPECT_EQ (result->latencySamples, -1);
    EXPECT_EQ (result->returnLevelDb, -247.0f);
    EXPECT_EQ (result->noiseFloorDb, -250.0f);
    EXPECT_EQ (result->correlationFactor, 0.0f);
    EXPECT_EQ (result->activeInput, "Loop in 1");
    EXPECT_FALSE (result->validMeasurement);
    EXPECT_TRUE (result->suspectResult);
}

TEST (AnalysisLog, ChartIsClippedToTheWindow)
{
    // A driver that reports no latency leaves a window of 201 lags; a return after 149
    // samples peaks at lag 150, so the chart shows lags 49 to 200.
    LoopbackRig::Setup setup;
    setup.bufferSize = 64;
    // 85 + 64 from the buffer gives a return after 149 samples.
    setup.settings.loopDelaySamples = 149 - 64;
    setup.settings.inputLatencySamples = 0;
    setup.settings.outputLatencySamples = 0;

    LoopbackRig rig;
    ASSERT_EQ (rig.open (setup), "");
    const auto result = rig.measure();
    ASSERT_TRUE (result.has_value());

    const auto lines = analysisLines (rig.log());
    ASSERT_EQ (lines.size(), 4);
    EXPECT_TRUE (lines[1].contains ("correlation peak index = 150,"));
    EXPECT_EQ (lines[2], prefix + "Ch = 0, measured RTL = 149");

    const auto chart = chartOf (lines[3]);
    // Lags 49 to 200 inclusive make 200 - 49 + 1 = 152 characters.
    EXPECT_EQ (chart.length(), 152);
    // The peak at lag 150 sits at 150 - 49 = 101 in a chart that starts at lag 49.
    EXPECT_EQ (chart[150 - 49], (juce::juce_wchar) 0x2588);

    EXPECT_EQ (result->latencySamples, 149);
    EXPECT_TRUE (result->validMeasurement);
    EXPECT_TRUE (result->suspectResult); // any latency exceeds 0 x 1.25
}

TEST (AnalysisLog, ChartCharactersAreTheirUtf8Bytes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float value;
        const char* bytes;
    } cases[] = {
        { 1.0f, "\xe2\x96\x88" },
        { -1.0f, "\xe2\x96\x88" },
        { 0.99f, "\xe2\x96\x93" },
        { 0.98f, "\xe2\x96\x93" },
        { std::numeric_limits<float>::infinity(), "\xe2\x96\x93" },
        { 0.979f, "#" },
        { 0.85f, "#" },
        { 0.8f, "#" },
        { 0.799f, "O" },
        { 0.65f, "O" },
        { 0.6f, "O" },
        { 0.599f, "o" },
        { 0.5f, "o" },
        { 0.45f, "o" },
        { 0.449f, "=" },
        { 0.35f, "=" },
        { 0.3f, "=" },
        { 0.299f, "-" },
        { -0.2f, "-" },
        { 0.15f, "-" },
        { 0.149f, "\xc2\xb7" },
        { 0.05f, "\xc2\xb7" },
        { 0.049f, " " },
        { 0.0f, " " },
        { nan, " " },
    };

    for (const auto& chartCase : cases)
    {
        SCOPED_TRACE (chartCase.value);
        // A chart of the single value, framed by "| " and " |".
        const auto chart = makeCorrelationChart (&chartCase.value, 1, 0, 1, 0.98f);
        EXPECT_EQ (bytesOf (chart), std::string ("| ") + chartCase.bytes + " |");
    }

    // Characters of one, two and three bytes side by side.
    const float mixed[] = { 1.0f, 0.0f, 0.1f, 0.99f, 0.9f, 0.7f, 0.5f, 0.4f, 0.2f, 0.1f, 0.0f };
    // Eleven values give eleven characters of one, two or three bytes each.
    EXPECT_EQ (bytesOf (makeCorrelationChart (mixed, 11, 0, 11, 0.98f)), "| \xe2\x96\x88 \xc2\xb7\xe2\x96\x93#Oo=-\xc2\xb7  |");

    const float lags[] = { 0.1f, 0.2f, 1.0f };
    // Lags -5 to 1 are clipped to 0 and 1, giving "·-"; lags 1 to 100 are clipped to 1 and 2,
    // giving "-█".
    EXPECT_EQ (bytesOf (makeCorrelationChart (lags, 3, -5, 7, 0.98f)), "| \xc2\xb7- |");
    EXPECT_EQ (bytesOf (makeCorrelationChart (lags, 3, 1, 100, 0.98f)), "| -\xe2\x96\x88 |");
    // No values leave the frame around an empty chart.
    EXPECT_EQ (bytesOf (makeCorrelationChart (lags, 0, 0, 0, 0.98f)), "|  |");
}

TEST (AnalysisLog, ChartReachesTheLogFileAsUtf8)
{
    const auto logFile = TestEnvironment::getHome().getChildFile ("analysis log.txt");
    logFile.deleteFile();

    {
        LoopbackRig rig;
        ASSERT_EQ (rig.open (workedExample()), "");

        // The file logger is current only during measure() and is swapped back before it goes out
        // of scope, so the current logger never points at a destroyed one.
        juce::FileLogger fileLogger (logFile, "Analysis");
        juce::Logger::setCurrentLogger (&fileLogger);
        const auto result = rig.measure();
        juce::Logger::setCurrentLogger (&rig.log());
        ASSERT_TRUE (result.has_value());
    }

    juce::MemoryBlock bytes;
    ASSERT_TRUE (logFile.loadFileAsData (bytes));
    // Raw bytes, with no decoding, so the check sees exactly what was written.
    const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());

    EXPECT_NE (text.find ("RTL Measurement: Ch = 0, correlation chart: | "), std::string::npos);
    EXPECT_NE (text.find ("-=oO###\xe2\x96\x88###Oo=-"), std::string::npos);
}
