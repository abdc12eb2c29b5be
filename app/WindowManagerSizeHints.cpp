#include "app/WindowManagerSizeHints.h"

#include <cmath>

void WindowManagerSizeHints::setContentLimits (const juce::Component& window, juce::Point<int> minimum, juce::Point<int> maximum)
{
    const auto* peer = window.getPeer();

    if (peer == nullptr)
        return;

    // JUCE's hint is (int) (screenScale * limit) - frame, the frame in the same units.
    const auto screenScale = peer->getPlatformScaleFactor();
    const auto toScreen = (double) window.getDesktopScaleFactor() * screenScale;
    const auto knownFrame = peer->getFrameSizeIfPresent();
    const auto frame = knownFrame ? *knownFrame : juce::BorderSize<int>();

    // The content's size on the screen as JUCE rounds it.
    const auto limitFor = [&] (int logical, int frameSize)
    { return (int) std::ceil ((std::round (logical * toScreen) + frameSize) / screenScale); };

    setSizeLimits (limitFor (minimum.x, frame.getLeftAndRight()),
                   limitFor (minimum.y, frame.getTopAndBottom()),
                   limitFor (maximum.x, frame.getLeftAndRight()),
                   limitFor (maximum.y, frame.getTopAndBottom()));
}

void WindowManagerSizeHints::checkBounds (juce::Rectangle<int>&, const juce::Rectangle<int>&, const juce::Rectangle<int>&, bool, bool, bool, bool)
{
}
