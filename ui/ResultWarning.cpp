/*
 * Turns a finished measurement's result into at most one warning, checking device problems before
 * the validity of the measurement, and shows that warning in an asynchronous box.
 */
#include "ui/ResultWarning.h"

namespace ResultWarning
{
std::optional<Warning> forResult (const RtlResult& r)
{
    // Used by both the restart and the stop warnings.
    const juce::String waitLonger { "If you just changed device settings (e.g. sample rate) then try waiting longer until you start a measurement" };

    // The checks run in precedence order, so a result with both an xrun and a restart reports only
    // the xrun.
    if (r.xRunOccurred)
        return Warning { "Buffer under/overrun detected", "Audio is glitching, try changing the buffer size" };
    if (r.deviceRestarted)
        return Warning { "Device was restarted during test", waitLonger };
    if (r.deviceStopped)
        return Warning { "Device was stopped during test", waitLonger };
    if (r.deviceError)
        return Warning { "Device error occurred during test", "Some sort of device error occurred. Check that power is OK and device drivers are up to date" };

    if (! r.validMeasurement)
    {
        juce::String message { "Check connections and channel gains\n\n" };

        // Each level is listed only above its floor: -200 dB for the return level, -250 dB for the
        // noise floor. A return level of -12.04 shows as "-12.0 dB".
        if (r.returnLevelDb > -200.0f)
            message << "Return level: " << juce::String (r.returnLevelDb, 1) << " dB\n";
        if (r.noiseFloorDb > -250.0f)
            message << "Noise floor: " << juce::String (r.noiseFloorDb, 1) << " dB\n";

        return Warning { "Couldn't reliably detect test signal", message };
    }

    return std::nullopt;
}

void showFor (const RtlResult& result)
{
    // Nothing is shown for a valid result without device problems.
    if (const auto warning = forResult (result))
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, warning->title, warning->message, "OK");
}
} // namespace ResultWarning
