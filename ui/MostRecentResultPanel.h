#pragma once

#include "engine/RtlResult.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "Last Measurement" box of the Main tab: the measured and reported round trip, the
    device settings and the levels of one result, with the driver's latency components and,
    in compare mode, the differences from a stored result in the tooltips. */
class MostRecentResultPanel final : public juce::Component
{
public:
    MostRecentResultPanel();
    ~MostRecentResultPanel() override;

    void paint (juce::Graphics& g) override;

    /** Every value shows "--", without tooltips, and the warning is hidden. */
    void clear();

    /** Shows a result, compared with the stored one when compare is true. */
    void showResult (const RtlResult& result, const RtlResult& stored, bool compare);

    //==============================================================================
    juce::Label& getSampleRateLabel() noexcept { return sampleRateLabel; }
    juce::Label& getBufferSizeLabel() noexcept { return bufferSizeLabel; }
    juce::Label& getRtlSamplesLabel() noexcept { return rtlSamplesLabel; }
    juce::Label& getReturnLevelLabel() noexcept { return returnLevelLabel; }
    juce::Label& getNoiseFloorLabel() noexcept { return noiseFloorLabel; }
    juce::Label& getRtlMsecLabel() noexcept { return rtlMsecLabel; }
    juce::Label& getReportedRtlLabel() noexcept { return reportedRtlLabel; }
    juce::Label& getSuspectWarningLabel() noexcept { return suspectWarningLabel; }

private:
    juce::Label sampleRateLabel;
    juce::Label bufferSizeLabel;
    juce::Label rtlSamplesLabel;
    juce::Label returnLevelLabel;
    juce::Label noiseFloorLabel;
    juce::Label rtlMsecLabel;
    juce::Label reportedRtlLabel;
    juce::Label suspectWarningLabel;

    /** The seven labels that show values, in the order in which they are cleared. */
    std::array<juce::Label*, 7> valueLabels() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MostRecentResultPanel)
};
