/*
 * Waits, within TestEnvironment's time bound, until the audio start-up has given the main tab its
 * device selector.
 */
#include "support/DeviceSelectorWait.h"

#include "support/TestEnvironment.h"

testing::AssertionResult waitForDeviceSelector (const MainTab& tab)
{
    return TestEnvironment::waitUntil ("the audio start-up to make the device selector", [&tab]
                                       { return tab.deviceSelector != nullptr; });
}
