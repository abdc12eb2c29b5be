#pragma once

#include "support/TestEnvironment.h"

#include <memory>

/** Waits until the audio start-up has ended in the Main tab's device selector (given as the
    tab's member, so that this helper needs nothing of the layers above the engine). */
template <typename Selector>
testing::AssertionResult waitForDeviceSelector (const std::unique_ptr<Selector>& deviceSelector)
{
    return TestEnvironment::waitUntil ("the audio start-up to make the device selector", [&deviceSelector]
                                       { return deviceSelector != nullptr; });
}
