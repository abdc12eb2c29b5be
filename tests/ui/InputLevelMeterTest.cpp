#include "engine/SimulatedLoopbackDeviceType.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <typeinfo>

namespace
{
/** The simulated loopback offered as separate input and output devices: for such a type the
    device selector shows its input level meter. */
class SeparateSidesLoopbackType final : public SimulatedLoopbackDeviceType
{
public:
    bool hasSeparateInputsAndOutputs() const override { return true; }
};

/** The selector's input level meter (a class of JUCE's own, known only by its name), as the
    timer that reads the level. */
juce::Timer* findLevelMeter (juce::Component& component)
{
    if (juce::String (typeid (component).name()).contains ("InputLevelMeter"))
        return dynamic_cast<juce::Timer*> (&component);

    for (auto* child : component.getChildren())
        if (auto* meter = findLevelMeter (*child))
            return meter;

    return nullptr;
}
} // namespace

// The meter reads the level four times a second while it shows silence, and twenty times
// as soon as a level comes in, until it has died away again.
TEST (InputLevelMeter, ReadsSlowlyWhileSilentAndQuicklyWhileALevelShows)
{
    juce::AudioDeviceManager manager;
    manager.addAudioDeviceType (std::make_unique<SeparateSidesLoopbackType>());
    ASSERT_EQ (manager.initialise (1, 1, nullptr, false), juce::String());
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);

    juce::AudioDeviceSelectorComponent selector (manager, 1, 1, 1, 1, false, false, true, false);
    selector.setSize (500, 400);
    selector.addToDesktop (0);
    selector.setVisible (true);

    auto* meter = findLevelMeter (selector);
    ASSERT_NE (meter, nullptr);

    const auto readsEvery = [meter] (int intervalMs, const char* what)
    {
        return TestEnvironment::waitUntil (what, [meter, intervalMs]
                                           { return meter->getTimerInterval() == intervalMs; });
    };

    EXPECT_TRUE (readsEvery (250, "the meter to read slowly while the input is silent"));

    // A second of a tone on the output, which the loop brings back to the input.
    manager.playTestSound();
    EXPECT_TRUE (readsEvery (50, "the meter to read quickly while the tone comes in"));
    EXPECT_TRUE (readsEvery (250, "the meter to read slowly again once the tone has died away"));

    manager.closeAudioDevice();
}
