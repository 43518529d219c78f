#pragma once
// The one busy loop that times the bus, and the calibration that measures exactly this loop.

#include "platform/Services.h"

#include <cstdint>

namespace kestrin::bus {

/// Counts `rounds` down to 0 through a counter in memory. Kept out of line so that every
/// caller, the bus and the calibration alike, runs the very same machine code.
void DelayLoop(std::uint32_t rounds);

/// What one calibration found.
struct DelayCalibration {
    /// The rounds of DelayLoop that take 5 µs on this machine, plus one, so that even a clock
    /// that tells nothing leaves a delay.
    std::int32_t delayCount = 1;
    /// How long one round took, in ns; 0 when the clock did not advance between the empty and
    /// the full loop, so that no round time can be told.
    double nsPerRound = 0;
};

/// A loop of `rounds` rounds: DelayLoop, or a stand-in that only counts them, for a test of
/// the calibration's arithmetic on a scripted clock that would gain nothing from the spinning.
using DelayLoopFn = void (*)(std::uint32_t rounds);

/// Measures `loop`: doubles the measured rounds until one measurement takes more than 300 ms
/// of `ticks`, so it blocks at least that long on a real clock.
DelayCalibration CalibrateDelayLoop(platform::TickCounter& ticks, DelayLoopFn loop = DelayLoop);

/// The shortest time `rounds` rounds may take, in ns: what they took at the calibration that
/// found `nsPerRound`, rounded up. 0 (no floor) for no rounds or an unknown round time.
std::int64_t DelayFloorNs(std::int32_t rounds, double nsPerRound);

} // namespace kestrin::bus
