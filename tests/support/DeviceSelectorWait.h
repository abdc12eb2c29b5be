#pragma once

#include "support/TestEnvironment.h"

/** Waits until the audio start-up has ended in the Main tab's device selector (the tab's
    type is a parameter, so that this helper needs nothing of the layers above the engine). */
template <typename Tab>
testing::AssertionResult waitForDeviceSelector (Tab& mainTab)
{
    return TestEnvironment::waitUntil ("the audio start-up to make the device selector", [&mainTab]
                                       { return mainTab.getDeviceSelector() != nullptr; });
}
