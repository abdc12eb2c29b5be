/*
 * Computes, for each lag, the dot product of the pattern with the samples from start + lag, and
 * skips terms at or past sampleLimit. With patternLength 4, start 10, lag 2 and sampleLimit 15,
 * only j from 0 to 2 contribute.
 */
#include "support/PlainCorrelation.h"

void correlatePlainly (const float* pattern,
                       int patternLength,
                       const float* samples,
                       int sampleLimit,
                       int start,
                       int numLags,
                       float* lagsOut)
{
    for (int lag = 0; lag < numLags; ++lag)
    {
        float sum = 0.0f;

        for (int j = 0; j < patternLength; ++j)
            if (start + lag + j < sampleLimit)
                sum += pattern[j] * samples[start + lag + j];

        lagsOut[lag] = sum;
    }
}
