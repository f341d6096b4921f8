#pragma once

class EventLoop;

// Pauses for the given seconds of elapsed (monotonic) time, letting port,
// timer and window events run, and returns at once when commAbort is or
// becomes set. Zero, negative and NaN durations return without waiting.
void subWait(EventLoop &loop, const bool &commAbort, float seconds);
