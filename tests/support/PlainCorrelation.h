#pragma once

/** The correlation written as plainly as it is defined: for each lag, the sum over j of
    pattern[j] * samples[start + lag + j], in single precision and in the order of j, with
    only the terms whose capture index lies below sampleLimit. The reference that the
    engine's faster correlation must match bit for bit. */
void correlatePlainly (const float* pattern,
                       int patternLength,
                       const float* samples,
                       int sampleLimit,
                       int start,
                       int numLags,
                       float* lagsOut);
