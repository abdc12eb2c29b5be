#include "engine/Levels.h"

#include <cmath>

namespace
{
constexpr float silenceDb = -250.0f;
}

float dbToGain (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

float gainToDb (float gain)
{
    return gain > 0.0f ? 20.0f * std::log10 (gain) : silenceDb;
}

float computeRms (const float* samples, int count)
{
    // An empty range has no level; dividing by its length would give NaN.
    if (count <= 0)
        return 0.0f;

    float sumOfSquares = 0.0f;

    for (int i = 0; i < count; ++i)
        sumOfSquares += samples[i] * samples[i];

    return std::sqrt (sumOfSquares / (float) count);
}
