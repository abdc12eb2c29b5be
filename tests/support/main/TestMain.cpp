/*
 * Initialises Google Test, installs the test environment, then runs all tests.
 */
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    TestEnvironment::install();
    return RUN_ALL_TESTS();
}
