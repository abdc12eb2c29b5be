#include "engine/Correlation.h"

void correlateWithPattern (const float* pattern,
                           int patternLength,
                           const float* samples,
                           int sampleLimit,
                           int start,
                           int numLags,
                           float* lagsOut)
{
    for (int lag = 0; lag < numLags; ++lag)
    {
        const int firstIndex = start + lag;
        float sum = 0.0f;

        for (int j = 0; j < patternLength && firstIndex + j < sampleLimit; ++j)
            sum += pattern[j] * samples[firstIndex + j];

        lagsOut[lag] = sum;
    }
}
