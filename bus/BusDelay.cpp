#include "bus/BusDelay.h"

namespace kestrin::bus {

namespace {
// In static storage and volatile: every round is a store, and the compiler may not keep it in a
// register or fold the loop away.
volatile std::uint32_t gDelayCounter = 0;
} // namespace

__attribute__((noinline)) void DelayLoop(std::uint32_t rounds) {
    gDelayCounter = rounds;
    while (gDelayCounter != 0)
        gDelayCounter = gDelayCounter - 1;
}

} // namespace kestrin::bus
