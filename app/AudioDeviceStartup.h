#pragma once

#include "app/AudioDeviceThread.h"
#include "app/TamberloDeviceManager.h"
#include "core/DeferredCall.h"
#include "engine/SweepTester.h"

#include <functional>
#include <memory>

/** Opens the default audio devices on a thread of its own, registers the engine with them,
    and then hands the device manager over to the message thread, where the window gets
    its device selector.

    Who may touch the device manager: from launch() until onAudioStarted() runs, the
    start-up thread alone. It scans, opens and registers without the message manager's
    lock, so the window keeps running meanwhile, and therefore nothing of ours on the
    message thread may reach the device manager then: the main tab has no selector and its
    device buttons do nothing while it initialises, and the engine is taken off the device
    manager's change listeners until onAudioStarted() hands the device manager over to the
    message thread, for good, and lets the listeners look at it once. (JUCE's JACK device
    reacts to port connections on the message thread; that only restarts the device through
    the device manager's callback lock, which the start-up thread's one remaining step,
    registering the engine, also takes. The news of a changed device list that JUCE's types
    send waits for the hand-over; see SkippableScanDeviceType.)
*/
class AudioDeviceStartup final
{
public:
    /** createDeviceSelector runs on the message thread at the hand-over. */
    AudioDeviceStartup (TamberloDeviceManager& deviceManagerToOpen, SweepTester& engine, std::function<void()> createDeviceSelector);

    /** Launches the start-up a moment from now, so that the window shows first. */
    void launchSoon();

    /** Asks the start-up thread to give up the steps it has not begun and waits for it, until
        it has sat still for the given time; returns false when it is still inside a driver
        call then. */
    bool finish (int stillMilliseconds);

private:
    void launch();
    void startAudio();
    bool hasOnlyRegularAsioDevices();
    bool isAsioTypeAvailable();
    void onAudioStarted();

    TamberloDeviceManager& deviceManager;
    SweepTester& sweepTester;
    std::function<void()> createSelector;
    DeferredCall launchDelay { [this]
                               { launch(); } };
    DeferredCall audioStartedCall { [this]
                                    { onAudioStarted(); } };
    std::unique_ptr<AudioDeviceThread> thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceStartup)
};
