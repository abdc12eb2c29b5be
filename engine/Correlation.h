#pragma once

/** Cross-correlates a capture channel with the test pattern, one sum per lag.

    Lag i is the sum over j of pattern[j] * samples[start + i + j], in single precision
    and in the order of j, taking only the terms whose capture index lies below
    sampleLimit. Several lags are summed side by side, which keeps each lag's own order
    of additions: every value is bit-identical to summing the lags one at a time.

    @param pattern       the pattern's samples
    @param patternLength number of pattern samples
    @param samples       the capture channel
    @param sampleLimit   number of valid capture samples
    @param start         capture index of lag 0
    @param numLags       number of lags to compute
    @param lagsOut       receives numLags values
    @returns             the sum of the lags, added in the order of the lags, as a plain
                         loop over lagsOut gives it
*/
float correlateWithPattern (const float* pattern,
                            int patternLength,
                            const float* samples,
                            int sampleLimit,
                            int start,
                            int numLags,
                            float* lagsOut);
