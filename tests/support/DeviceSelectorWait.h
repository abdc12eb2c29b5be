#pragma once

#include "ui/MainTab.h"

#include <gtest/gtest.h>

/** Waits until the audio start-up has ended in the Main tab's device selector. */
testing::AssertionResult waitForDeviceSelector (const MainTab& tab);
