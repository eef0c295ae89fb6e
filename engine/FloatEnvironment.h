// What the engine needs of a thread's floating-point environment, read once when a program is
// compiled (never at each evaluation). Internal to the engine: the nodes and the machine code
// compute operands the steps may never reach, which only an unmasked trap could tell apart.
#pragma once

#include <fenv.h>

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace steps {

struct FloatEnvironment {
    // Every trap masked: in MXCSR (whose six mask bits include the denormal trap) and in the x87
    // control word on x86; as fegetexcept reports them elsewhere.
    bool trapsMasked;
    bool roundsToNearest;
};

inline FloatEnvironment ReadFloatEnvironment() {
#if defined(__x86_64__) || defined(__i386__)
    constexpr unsigned kSseMasks = 0x1F80, kSseRounding = 0x6000, kX87Masks = 0x3F;
    std::uint16_t x87 = 0;
    asm volatile("fnstcw %0" : "=m"(x87));
    const unsigned sse = _mm_getcsr();
    return {(sse & kSseMasks) == kSseMasks && (x87 & kX87Masks) == kX87Masks, (sse & kSseRounding) == 0};
#else
    return {fegetexcept() == 0, fegetround() == FE_TONEAREST};
#endif
}

}  // namespace steps
