#pragma once

#include "engine/RtlResult.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

/** The dummy JACK server runs without real-time scheduling: on a loaded machine its timer
    now and then wakes late, it reports an xrun, and the result of that measurement is
    rightly flagged. A test that needs a clean measurement does what a user does with a
    flagged result, and measures again, for a bounded time.

    measureOnce takes one measurement and gives its result, or nothing when none came (it
    reports why itself). The clean result is put into result; the failure says how many
    results were flagged. */
testing::AssertionResult measureUntilNoXrun (const std::function<std::optional<RtlResult>()>& measureOnce, RtlResult& result);
