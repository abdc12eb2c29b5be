#pragma once

/** Level conversions shared by the test signal and the analysis. */

/** 10 to the power dB / 20, in single precision. */
float dbToGain (float db);

/** 20 log10 (gain), or -250 dB for a gain of 0 or below. */
float gainToDb (float gain);

/** The square root of the mean of the squares; 0 for no samples. */
float computeRms (const float* samples, int count);
