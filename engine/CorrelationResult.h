#pragma once

/** What correlating one capture channel with the test pattern found. */
struct CorrelationResult
{
    /** Measured delay in samples; -1 when the pattern was not detected. */
    int delay = -1;
    /** Un-normalised correlation peak; 0 when the pattern was not detected. */
    float peak = 0.0f;
    /** Lags whose normalised magnitude exceeds the peak threshold (the peak included). */
    int numPeaks = 0;
};
