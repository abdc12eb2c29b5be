#pragma once

#include "engine/RtlResult.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

class JackServer;

/** On a busy machine the dummy JACK server now and then starts a cycle late, even with
    real-time scheduling, reports an xrun, and the result of that measurement is rightly
    flagged. A test that needs a clean measurement does what a user does with a flagged
    result, and measures again, for a bounded time.

    A late cycle of the program's own ("Tamberlo") during a measurement is its audio
    callback's fault where the server runs in real time, as the program's callback then
    does too: late cycles in a second measurement in which the server and every other client
    kept time fail at once, so no number of measurements hides a callback that is too slow. Without real-time
    scheduling the machine's load may delay any client, and only the bound applies.

    measureOnce takes one measurement and gives its result, or nothing when none came (it
    reports why itself). The clean result is put into result; the failure says how many
    results were flagged. */
testing::AssertionResult measureUntilNoXrun (const JackServer& server,
                                             const std::function<std::optional<RtlResult>()>& measureOnce,
                                             RtlResult& result);
