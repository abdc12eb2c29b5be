/*
 * Shows one RtlResult in a fixed 288 x 334 box. The constructor places eight labels at fixed pixel
 * rectangles, and paint draws the static captions from a table so they line up beside those
 * labels. clear sets every value to "--" while a measurement runs. showResult then fills the
 * labels: sentinel values become "--", and tooltips carry either the driver's latency components
 * or, in compare mode, the stored values and deltas. MainTab calls clear when a measurement starts
 * and showResult when one arrives.
 */
#include "ui/MostRecentResultPanel.h"

namespace
{
// Placeholder shown for any value that is absent or out of range.
const juce::String noValue { "--" };

// juce::String with a decimal count gives fixed decimals, e.g. fixed (48.0, 1) is "48.0".
juce::String fixed (double value, int decimals) { return juce::String (value, decimals); }

/** A level in one decimal, where a level that rounds to zero from below shows as 0.0. */
juce::String unsignedZeroLevel (float levelDb)
{
    // E.g. -0.04 formats as "-0.0" and becomes "0.0", while -0.06 gives "-0.1" and is kept. Only
    // the return level uses this; the noise floor is formatted plainly.
    const auto text = fixed (levelDb, 1);
    return text == "-0.0" ? juce::String ("0.0") : text;
}

// E.g. 512 samples at 48000 Hz gives 512 * 1000 / 48000 = 10.667 ms.
double latencyMilliseconds (const RtlResult& r) { return r.latencySamples * 1000.0 / r.sampleRateHz; }

juce::String latencyComponents (const RtlResult& r)
{
    juce::String text;
    text << "Latency components:\n\n"
         << "- Input latency = " << r.deviceInputLatencySamples << "\n"
         << "- Output latency = " << r.deviceOutputLatencySamples << "\n";

    // The CoreAudio breakdown is added only when the device type name is "CoreAudio", compared
    // ignoring case.
    if (r.deviceTypeName.equalsIgnoreCase ("CoreAudio"))
    {
        text << "\n- Input device latency = " << r.coreAudioDeviceInputLatency << "\n"
             << "- Input safety offset = " << r.coreAudioInputSafetyOffset << "\n"
             << "- Input buffer frame size = " << r.coreAudioInputBufferFrameSize << "\n"
             << "- Input stream latency = " << r.coreAudioInputStreamLatency << "\n"
             << "\n- Output device latency = " << r.coreAudioDeviceOutputLatency << "\n"
             << "- Output safety offset = " << r.coreAudioOutputSafetyOffset << "\n"
             << "- Output buffer frame size = " << r.coreAudioOutputBufferFrameSize << "\n"
             << "- Output stream latency = " << r.coreAudioOutputStreamLatency << "\n";
    }

    return text;
}

// Tooltip for the suspect warning label, passed through juce::translate in the constructor.
const char* const suspectAdvice =
    "The measured figure is very different from what the driver reports.\n\n"
    "This may be a legitimate result due to the driver incorrectly reporting latency figures. On the other hand, it might be due to a noisy environment, additional DSP effects (e.g. spatial audio), or an issue with the driver. If you consistently measure the same RTL, then it may well be a legitimate result.\n\n"
    "If you are on a PC then please note that the latencies for Windows Audio can be far greater than what is reported and this will flag the result as suspicious.\n\n"
    "If your are on a Mac and using the internal microphone with ambient noise reduction enabled, this may introduce addtional latency.";

// One static caption: its text, font height and box in panel pixels, drawn by paint.
struct Caption
{
    const char* text;
    float fontHeight;
    float x, y, width, height;
    juce::Justification justification;
};

// Rows pair with the label placements in the constructor, e.g. "Sample rate:" ends at x 111, its
// value label spans 125 to 205, and "kHz" starts at 211.
const Caption captions[] = {
    { "Last Measurement", 32.0f, 0, 12, 288, 40, juce::Justification::centred },
    { "RTL:", 20.0f, 16, 88, 95, 24, juce::Justification::topRight },
    { "samples", 15.0f, 211, 70, 68, 20, juce::Justification::topLeft },
    { "msec", 15.0f, 211, 106, 68, 20, juce::Justification::topLeft },
    { "Reported:", 15.0f, 16, 165, 95, 20, juce::Justification::topRight },
    { "samples", 15.0f, 213, 165, 68, 20, juce::Justification::topLeft },
    { "Sample rate:", 15.0f, 16, 197, 95, 20, juce::Justification::topRight },
    { "kHz", 15.0f, 211, 197, 68, 20, juce::Justification::topLeft },
    { "Buffer size:", 15.0f, 16, 229, 95, 20, juce::Justification::topRight },
    { "samples", 15.0f, 211, 229, 68, 20, juce::Justification::topLeft },
    { "Return level:", 15.0f, 16, 261, 95, 20, juce::Justification::topRight },
    { "dB", 15.0f, 211, 261, 68, 20, juce::Justification::topLeft },
    { "Noise floor:", 15.0f, 16, 293, 95, 20, juce::Justification::topRight },
    { "dB", 15.0f, 211, 293, 69, 20, juce::Justification::topLeft },
};
} // namespace

MostRecentResultPanel::MostRecentResultPanel()
{
    // Binds each label to its bounds and font height so the loop below can set them up in one
    // pass.
    struct Placement
    {
        juce::Label& label;
        juce::Rectangle<int> bounds;
        float fontHeight;
    };

    const Placement placements[] = {
        { sampleRateLabel, { 125, 192, 80, 24 }, 15.0f },
        { bufferSizeLabel, { 125, 224, 80, 24 }, 15.0f },
        { rtlSamplesLabel, { 125, 62, 80, 32 }, 20.0f },
        { returnLevelLabel, { 125, 256, 80, 24 }, 15.0f },
        { noiseFloorLabel, { 125, 288, 80, 24 }, 15.0f },
        { rtlMsecLabel, { 125, 102, 80, 24 }, 20.0f },
        { reportedRtlLabel, { 125, 160, 80, 24 }, 15.0f },
        { suspectWarningLabel, { 108, 128, 114, 24 }, 15.0f },
    };

    // All eight labels, including the warning, get the same font, centring, non-editable state and
    // editor colours.
    for (const auto& p : placements)
    {
        addAndMakeVisible (p.label);
        p.label.setBounds (p.bounds);
        p.label.setFont (juce::Font (p.fontHeight).withTypefaceStyle ("Regular"));
        p.label.setJustificationType (juce::Justification::centred);
        p.label.setEditable (false, false, false);
        p.label.setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
        p.label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    }

    // Only the seven value labels get white backgrounds with black text; the warning keeps a
    // transparent background and gets yellow text below.
    for (auto* label : valueLabels())
    {
        label->setColour (juce::Label::backgroundColourId, juce::Colour (0xffffffff));
        label->setColour (juce::Label::textColourId, juce::Colour (0xff000000));
    }

    // Without a caption the warning would show nothing but its tooltip.
    suspectWarningLabel.setText ("Suspect result", juce::dontSendNotification);
    suspectWarningLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffff00));
    suspectWarningLabel.setTooltip (juce::translate (suspectAdvice));
    // Stays hidden until showResult sees a valid result flagged as suspect.
    suspectWarningLabel.setVisible (false);

    // The same size MainTab gives the panel in its resized.
    setSize (288, 334);
}

MostRecentResultPanel::~MostRecentResultPanel() = default;

// The warning label is left out, so loops over this array never touch it.
std::array<juce::Label*, 7> MostRecentResultPanel::valueLabels() noexcept
{
    return { &rtlSamplesLabel, &rtlMsecLabel, &reportedRtlLabel, &sampleRateLabel, &bufferSizeLabel, &returnLevelLabel, &noiseFloorLabel };
}

void MostRecentResultPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff202020));
    // The box is inset 2 px on every side: 2 + 284 + 2 = 288 and 2 + 330 + 2 = 334.
    g.fillRoundedRectangle (2.0f, 2.0f, 284.0f, 330.0f, 10.0f);

    g.setColour (juce::Colours::white);

    for (const auto& c : captions)
    {
        g.setFont (juce::Font (c.fontHeight));
        // The final true lets drawText shorten a caption with an ellipsis if it does not fit its
        // box.
        g.drawText (c.text, juce::Rectangle<float> (c.x, c.y, c.width, c.height), c.justification, true);
    }
}

void MostRecentResultPanel::clear()
{
    for (auto* label : valueLabels())
    {
        label->setText (noValue, juce::dontSendNotification);
        // An empty string removes the tooltip.
        label->setTooltip ({});
    }

    suspectWarningLabel.setVisible (false);
}

void MostRecentResultPanel::showResult (const RtlResult& r, const RtlResult& s, bool compare)
{
    // A reported total below 1, zero or negative, shows "--".
    const auto reported = r.deviceInputLatencySamples + r.deviceOutputLatencySamples;
    reportedRtlLabel.setText (reported < 1 ? noValue : juce::String (reported), juce::dontSendNotification);
    // Each value has its own sentinel. A sample rate of 44100 shows as "44.1". A return level
    // below -199.9 dB and a noise floor at or below -249.9 dB count as absent.
    sampleRateLabel.setText (r.sampleRateHz > 0.0 ? fixed (r.sampleRateHz / 1000.0, 1) : noValue, juce::dontSendNotification);
    bufferSizeLabel.setText (r.bufferSizeSamples < 1 ? noValue : juce::String (r.bufferSizeSamples), juce::dontSendNotification);
    returnLevelLabel.setText (r.returnLevelDb < -199.9f ? noValue : unsignedZeroLevel (r.returnLevelDb), juce::dontSendNotification);
    noiseFloorLabel.setText (r.noiseFloorDb > -249.9f ? fixed (r.noiseFloorDb, 1) : noValue, juce::dontSendNotification);

    // These settings and levels are shown whether or not the measurement is valid. In the invalid
    // branch only the two RTL labels are reset, and the other labels keep their earlier tooltips.
    if (r.validMeasurement)
    {
        const auto m = latencyMilliseconds (r);
        rtlSamplesLabel.setText (juce::String (r.latencySamples), juce::dontSendNotification);
        rtlMsecLabel.setText (fixed (m, 3), juce::dontSendNotification);
        const auto components = latencyComponents (r);

        if (compare)
        {
            const auto stored = latencyMilliseconds (s);
            // Multiplying milliseconds by 343 gives millimetres, since sound travels about 343 mm
            // per ms; a delta of 0.5 ms reads as 171.5 mm.
            const auto delta = m - stored;

            // A "+" is added only for an increase. A decrease already carries its minus sign, and
            // no change shows "0".
            rtlSamplesLabel.setTooltip ("Stored: " + juce::String (s.latencySamples) + "\nDelta: "
                                        + (r.latencySamples > s.latencySamples ? "+" : "")
                                        + juce::String (r.latencySamples - s.latencySamples));
            rtlMsecLabel.setTooltip ("Stored: " + fixed (stored, 3) + "\nDelta: " + (m > stored ? "+" : "")
                                     + fixed (delta, 3) + " msec (" + fixed (delta * 343.0, 1) + " mm)");
            reportedRtlLabel.setTooltip ("Stored: " + juce::String (s.deviceInputLatencySamples + s.deviceOutputLatencySamples)
                                         + "\n\n" + components);
            // The stored rate is shown in whole hertz, unlike the label's kHz with one decimal.
            sampleRateLabel.setTooltip ("Stored: " + juce::String (s.sampleRateHz, 0));
            bufferSizeLabel.setTooltip ("Stored: " + juce::String (s.bufferSizeSamples));
            returnLevelLabel.setTooltip ("Stored: " + unsignedZeroLevel (s.returnLevelDb));
            noiseFloorLabel.setTooltip ("Stored: " + fixed (s.noiseFloorDb, 1));
        }
        else
        {
            reportedRtlLabel.setTooltip (components);

            // Clears tooltips left over from an earlier comparison; the reported label keeps the
            // components text.
            for (auto* label : { &rtlSamplesLabel, &rtlMsecLabel, &sampleRateLabel, &bufferSizeLabel, &returnLevelLabel, &noiseFloorLabel })
                label->setTooltip ({});
        }
    }
    else
    {
        rtlSamplesLabel.setText (noValue, juce::dontSendNotification);
        rtlSamplesLabel.setTooltip ({});
        rtlMsecLabel.setText (noValue, juce::dontSendNotification);
        rtlMsecLabel.setTooltip ({});
    }

    // The warning needs both a valid measurement and the suspect flag.
    suspectWarningLabel.setVisible (r.validMeasurement && r.suspectResult);
}
