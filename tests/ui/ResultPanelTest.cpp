/*
 * Checks the panel showing the latest result: clear turns every value label to dashes, showResult
 * formats each kind of result, the reported-latency tooltip lists the latency components, and
 * compare mode adds stored values and deltas to the tooltips. A fixed valid result and a helper
 * that reads all seven value labels plus the suspect warning's visibility let each case be
 * compared in one call.
 */
#include "ui/MostRecentResultPanel.h"

#include <gtest/gtest.h>

namespace
{
// Reported latency is 256 input plus 512 output, 768, and 300 samples at 48000 Hz are 6.250 msec.
RtlResult validResult()
{
    RtlResult r;
    r.deviceTypeName = "JACK";
    r.sampleRateHz = 48000.0;
    r.bufferSizeSamples = 256;
    r.deviceInputLatencySamples = 256;
    r.deviceOutputLatencySamples = 512;
    r.latencySamples = 300;
    r.returnLevelDb = -6.2f;
    r.noiseFloorDb = -96.34f;
    r.validMeasurement = true;
    return r;
}

// The seven value label texts in panel order, then whether the suspect warning is visible.
struct PanelTexts
{
    juce::String samples, msec, reported, rate, buffer, level, noise;
    bool warning;
};

PanelTexts textsOf (MostRecentResultPanel& p)
{
    return { p.getRtlSamplesLabel().getText(), p.getRtlMsecLabel().getText(), p.getReportedRtlLabel().getText(), p.getSampleRateLabel().getText(), p.getBufferSizeLabel().getText(), p.getReturnLevelLabel().getText(), p.getNoiseFloorLabel().getText(), p.getSuspectWarningLabel().isVisible() };
}

// Field by field, so a failure names the one label that differs.
void expectTexts (const PanelTexts& actual, const PanelTexts& expected)
{
    EXPECT_EQ (actual.samples, expected.samples);
    EXPECT_EQ (actual.msec, expected.msec);
    EXPECT_EQ (actual.reported, expected.reported);
    EXPECT_EQ (actual.rate, expected.rate);
    EXPECT_EQ (actual.buffer, expected.buffer);
    EXPECT_EQ (actual.level, expected.level);
    EXPECT_EQ (actual.noise, expected.noise);
    EXPECT_EQ (actual.warning, expected.warning);
}
} // namespace

TEST (ResultPanel, ClearShowsDashesWithoutTooltipsOrWarning)
{
    MostRecentResultPanel panel;
    auto suspect = validResult();
    suspect.suspectResult = true;
    // Shown first as suspect so the warning is visible and clear has something to hide.
    panel.showResult (suspect, validResult(), true);
    ASSERT_TRUE (panel.getSuspectWarningLabel().isVisible());

    panel.clear();
    expectTexts (textsOf (panel), { "--", "--", "--", "--", "--", "--", "--", false });

    // clear also empties each tooltip, including those compare mode had set.
    for (auto* label : { &panel.getRtlSamplesLabel(), &panel.getRtlMsecLabel(), &panel.getReportedRtlLabel(), &panel.getSampleRateLabel(), &panel.getBufferSizeLabel(), &panel.getReturnLevelLabel(), &panel.getNoiseFloorLabel() })
        EXPECT_TRUE (label->getTooltip().isEmpty());
}

TEST (ResultPanel, ShowsEachKindOfResultAsFormatted)
{
    auto valid = validResult();

    auto suspect = validResult();
    suspect.suspectResult = true;

    auto invalidSuspect = validResult();
    invalidSuspect.validMeasurement = false;
    // Invalid with latency -1: samples and msec show dashes and the suspect flag no longer shows
    // the warning, while the other fields still show.
    invalidSuspect.latencySamples = -1;
    invalidSuspect.suspectResult = true;

    RtlResult deviceError;
    deviceError.deviceTypeName = "JACK";
    deviceError.sampleRateHz = 44100.0;
    deviceError.bufferSizeSamples = 64;
    // A device error shows only the rate and the buffer size.
    deviceError.deviceError = true;

    auto nearZero = validResult();
    // Levels of -0.04 print with one decimal as 0.0 for the return level but -0.0 for the noise
    // floor, and zero device latencies make reported show dashes.
    nearZero.returnLevelDb = -0.04f;
    nearZero.noiseFloorDb = -0.04f;
    nearZero.deviceInputLatencySamples = 0;
    nearZero.deviceOutputLatencySamples = 0;

    auto atLimits = validResult();
    atLimits.returnLevelDb = -199.9f;
    atLimits.noiseFloorDb = -249.8f;

    auto pastLimits = validResult();
    // -199.9 and -249.8 still show while -200.0 and -249.9 give dashes, so each level has its own
    // cut-off.
    pastLimits.returnLevelDb = -200.0f;
    pastLimits.noiseFloorDb = -249.9f;

    const struct
    {
        const char* name;
        RtlResult result;
        PanelTexts expected;
    } cases[] = {
        { "valid", valid, { "300", "6.250", "768", "48.0", "256", "-6.2", "-96.3", false } },
        { "suspect", suspect, { "300", "6.250", "768", "48.0", "256", "-6.2", "-96.3", true } },
        { "invalid and suspect", invalidSuspect, { "--", "--", "768", "48.0", "256", "-6.2", "-96.3", false } },
        { "device error", deviceError, { "--", "--", "--", "44.1", "64", "--", "--", false } },
        { "levels near zero", nearZero, { "300", "6.250", "--", "48.0", "256", "0.0", "-0.0", false } },
        { "levels at the limits", atLimits, { "300", "6.250", "768", "48.0", "256", "-199.9", "-249.8", false } },
        { "levels past the limits", pastLimits, { "300", "6.250", "768", "48.0", "256", "--", "--", false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MostRecentResultPanel panel;
        // Cleared first so each case starts from dashes.
        panel.clear();
        panel.showResult (c.result, {}, false);
        expectTexts (textsOf (panel), c.expected);
    }
}

TEST (ResultPanel, ReportedLatencyTooltipListsTheComponents)
{
    MostRecentResultPanel panel;
    panel.showResult (validResult(), {}, false);
    EXPECT_EQ (panel.getReportedRtlLabel().getTooltip(), "Latency components:\n\n- Input latency = 256\n- Output latency = 512\n");
    // Outside compare mode the samples label has no tooltip.
    EXPECT_TRUE (panel.getRtlSamplesLabel().getTooltip().isEmpty());

    auto coreAudio = validResult();
    // With this device type name the tooltip adds eight component lines in two groups, each after
    // a blank line.
    coreAudio.deviceTypeName = "coreaudio";
    coreAudio.coreAudioDeviceInputLatency = 1;
    coreAudio.coreAudioInputSafetyOffset = 2;
    coreAudio.coreAudioInputBufferFrameSize = 3;
    coreAudio.coreAudioInputStreamLatency = 4;
    coreAudio.coreAudioDeviceOutputLatency = 5;
    coreAudio.coreAudioOutputSafetyOffset = 6;
    coreAudio.coreAudioOutputBufferFrameSize = 7;
    coreAudio.coreAudioOutputStreamLatency = 8;
    panel.showResult (coreAudio, {}, false);
    EXPECT_EQ (panel.getReportedRtlLabel().getTooltip(),
               "Latency components:\n\n- Input latency = 256\n- Output latency = 512\n"
               "\n- Input device latency = 1\n- Input safety offset = 2\n- Input buffer frame size = 3\n- Input stream latency = 4\n"
               "\n- Output device latency = 5\n- Output safety offset = 6\n- Output buffer frame size = 7\n- Output stream latency = 8\n");
}

// The stored result differs only in levels and device latencies, so the deltas come from latency
// alone: 5 samples at 48000 Hz is 0.104 msec, with the sign carried to both the msec and the mm
// figures, and a zero delta printed unsigned.
TEST (ResultPanel, CompareModeShowsStoredValuesAndDifferences)
{
    auto stored = validResult();
    stored.returnLevelDb = -0.04f;
    stored.deviceInputLatencySamples = 0;
    stored.deviceOutputLatencySamples = 0;

    const struct
    {
        int latency;
        const char* samplesTooltip;
        const char* msecTooltip;
    } cases[] = {
        { 295, "Stored: 300\nDelta: -5", "Stored: 6.250\nDelta: -0.104 msec (-35.7 mm)" },
        { 305, "Stored: 300\nDelta: +5", "Stored: 6.250\nDelta: +0.104 msec (35.7 mm)" },
        { 300, "Stored: 300\nDelta: 0", "Stored: 6.250\nDelta: 0.000 msec (0.0 mm)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.latency);
        auto current = validResult();
        current.latencySamples = c.latency;
        MostRecentResultPanel panel;
        panel.showResult (current, stored, true);

        EXPECT_EQ (panel.getRtlSamplesLabel().getTooltip(), c.samplesTooltip);
        EXPECT_EQ (panel.getRtlMsecLabel().getTooltip(), c.msecTooltip);
        // Stored reported latency is 0 because both stored device latencies are zero.
        EXPECT_EQ (panel.getReportedRtlLabel().getTooltip(), "Stored: 0\n\nLatency components:\n\n- Input latency = 256\n- Output latency = 512\n");
        EXPECT_EQ (panel.getSampleRateLabel().getTooltip(), "Stored: 48000");
        EXPECT_EQ (panel.getBufferSizeLabel().getTooltip(), "Stored: 256");
        // The stored -0.04 prints as 0.0 here.
        EXPECT_EQ (panel.getReturnLevelLabel().getTooltip(), "Stored: 0.0");
        EXPECT_EQ (panel.getNoiseFloorLabel().getTooltip(), "Stored: -96.3");
    }
}

// Pins the fixed 288 by 334 panel size, the label places, fonts and the warning's text colour; the
// warning starts hidden but already has its text and tooltip.
TEST (ResultPanel, LabelsSitInTheirPlaces)
{
    MostRecentResultPanel panel;
    EXPECT_EQ (panel.getBounds().getWidth(), 288);
    EXPECT_EQ (panel.getBounds().getHeight(), 334);
    EXPECT_EQ (panel.getRtlSamplesLabel().getBounds(), juce::Rectangle<int> (125, 62, 80, 32));
    EXPECT_EQ (panel.getRtlMsecLabel().getBounds(), juce::Rectangle<int> (125, 102, 80, 24));
    EXPECT_EQ (panel.getSuspectWarningLabel().getBounds(), juce::Rectangle<int> (108, 128, 114, 24));
    EXPECT_EQ (panel.getRtlSamplesLabel().getFont().getHeight(), 20.0f);
    EXPECT_EQ (panel.getSampleRateLabel().getFont().getHeight(), 15.0f);
    EXPECT_EQ (panel.getSuspectWarningLabel().findColour (juce::Label::textColourId), juce::Colour (0xffffff00));
    EXPECT_FALSE (panel.getSuspectWarningLabel().isVisible());
    EXPECT_TRUE (panel.getSuspectWarningLabel().getText().isNotEmpty());
    EXPECT_TRUE (panel.getSuspectWarningLabel().getTooltip().startsWith ("The measured figure is very different"));
}
