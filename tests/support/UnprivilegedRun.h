#pragma once

#include <gtest/gtest.h>

/** File permissions do not stop the superuser. Run as root, a test of what happens when a
    file cannot be read or written calls this: it runs the same test again, alone, in a copy
    of the test program as the unprivileged user "nobody", and returns whether it passed
    there (with that run's output when it did not). */
testing::AssertionResult runThisTestAsNobody();
