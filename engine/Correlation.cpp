#include "engine/Correlation.h"

#include <cstring>

namespace
{
// Four lags in one vector register, eight registers side by side: 32 lags share each
// load of a pattern sample. Every lane multiplies and then adds, exactly as one lag
// summed alone does, so the sums keep their rounding bit for bit.
typedef float FourLags __attribute__ ((vector_size (16)));
constexpr int lagsPerVector = 4;
constexpr int vectorsPerBlock = 8;
constexpr int lagsPerBlock = lagsPerVector * vectorsPerBlock;

FourLags loadFour (const float* samples)
{
    FourLags values;
    std::memcpy (&values, samples, sizeof (values));
    return values;
}

void correlateLagBlock (const float* pattern, int patternLength, const float* samples, float* lagsOut)
{
    FourLags sums[vectorsPerBlock] = {};

    for (int j = 0; j < patternLength; ++j)
    {
        const FourLags p = { pattern[j], pattern[j], pattern[j], pattern[j] };
        const float* x = samples + j;

        for (int v = 0; v < vectorsPerBlock; ++v)
        {
            const FourLags product = p * loadFour (x + (std::ptrdiff_t) v * lagsPerVector);
            sums[v] = sums[v] + product;
        }
    }

    std::memcpy (lagsOut, sums, sizeof (sums));
}

float correlateOneLag (const float* pattern, int patternLength, const float* samples, int sampleLimit, int firstIndex)
{
    float sum = 0.0f;

    for (int j = 0; j < patternLength && firstIndex + j < sampleLimit; ++j)
        sum += pattern[j] * samples[firstIndex + j];

    return sum;
}
} // namespace

float correlateWithPattern (const float* pattern,
                            int patternLength,
                            const float* samples,
                            int sampleLimit,
                            int start,
                            int numLags,
                            float* lagsOut)
{
    // The lags are summed here, block by block, while the next block is worked out: a
    // pass of its own would wait for each addition in turn, since their order is kept.
    float sumOfLags = 0.0f;
    int lag = 0;

    // Whole blocks whose every term lies inside the capture need no bounds checks.
    while (lag + lagsPerBlock <= numLags
           && start + lag + lagsPerBlock - 1 + patternLength - 1 < sampleLimit)
    {
        correlateLagBlock (pattern, patternLength, samples + start + lag, lagsOut + lag);

        for (int i = 0; i < lagsPerBlock; ++i)
            sumOfLags += lagsOut[lag + i];

        lag += lagsPerBlock;
    }

    for (; lag < numLags; ++lag)
    {
        lagsOut[lag] = correlateOneLag (pattern, patternLength, samples, sampleLimit, start + lag);
        sumOfLags += lagsOut[lag];
    }

    return sumOfLags;
}
