// The evaluator's steps: the frame a run keeps, and the routines a program is made of, each
// performing one element of the postfix list (or a leaf and the operation that consumes it).
// Internal to the engine: included through TreeSteps.h, which adds the fused tree steps and ends
// the macros defined here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/Checked.h"
#include "engine/JExpress.h"
#include "engine/Program.h"
#include "engine/SymbolTables.h"
#include "engine/Words.h"

/// What a run keeps in memory besides its value stack: the values tree steps read their leaves
/// from (x, y, then the program's frame constants), and where a long program resumes after a
/// checkpoint.
struct EvaluationFrame {
    // First and 16-byte aligned: x and y are stored together (one 16-byte store) and read back at
    // once, and a store split across two cache lines would hold those reads up, by an amount that
    // depended on where the stack happened to lie.
    alignas(16) double values[2 + program::kFrameConstants];
    const Instruction* ip;
    double* sp;
};

namespace steps {

// The program runs as a chain of small routines, each performing one step and passing control to
// the next in a tail call, so that the topmost value of the stack stays in a register throughout.
// The values below it live in a plain array; the stack depth at every step is known when the
// program is built, so no step checks it. x and y are read from the frame: kept in registers too
// (and the second value), every step that calls the maths library had to save and restore them
// around the call, which cost the formulas with calls more than the loads cost the others.
using Handler = Instruction::Handler;
enum Status : std::intptr_t { kDone, kFailed, kContinue };

// Every this many steps the chain returns to the driver loop, so that the native stack stays
// shallow even where the compiler does not turn the calls into jumps (unoptimised builds).
constexpr std::size_t kStepsPerLeg = 64;

// clang-format off
#define VEXTORIN_STEP_ARGS \
    [[maybe_unused]] const Instruction* ip, [[maybe_unused]] double* sp, \
        [[maybe_unused]] EvaluationFrame* frame, double top
// clang-format on
#define VEXTORIN_NEXT return ip[1].handler(ip + 1, sp, frame, top)
#define VEXTORIN_ARGS ip, sp, frame, top

inline StepResult Stop(Status status, double top) { return {top, status}; }

inline StepResult End(VEXTORIN_STEP_ARGS) { return Stop(kDone, top); }
inline StepResult Fail(VEXTORIN_STEP_ARGS) { return Stop(kFailed, top); }
inline StepResult Checkpoint(VEXTORIN_STEP_ARGS) {
    frame->ip = ip + 1;
    frame->sp = sp;
    return Stop(kContinue, top);
}

enum class Source { kTop, kStack, kConstant, kX, kY };

template <Source S>
inline double Fetch(const Instruction* ip, const EvaluationFrame* frame) {
    if constexpr (S == Source::kConstant) return ip->operand;
    if constexpr (S == Source::kX) return frame->values[0];
    if constexpr (S == Source::kY) return frame->values[1];
    return 0.0;
}

// Pushing moves the top out to the array; popping takes the value below it back.
#define VEXTORIN_PUSH(value) \
    *++sp = top;             \
    top = (value)
#define VEXTORIN_POP_INTO(target) target = *sp--

template <Source S>
StepResult Push(VEXTORIN_STEP_ARGS) {
    VEXTORIN_PUSH(Fetch<S>(ip, frame));
    VEXTORIN_NEXT;
}

// An unmatched grouping mark: consumes its operand, pushes nothing.
inline StepResult Discard(VEXTORIN_STEP_ARGS) {
    VEXTORIN_POP_INTO(top);
    VEXTORIN_NEXT;
}

template <double (*F)(double)>
StepResult Unary(VEXTORIN_STEP_ARGS) {
    top = F(top);
    VEXTORIN_NEXT;
}

// A function of a leaf: pushes F(leaf).
template <double (*F)(double), Source S>
StepResult UnaryOfLeaf(VEXTORIN_STEP_ARGS) {
    VEXTORIN_PUSH(F(Fetch<S>(ip, frame)));
    VEXTORIN_NEXT;
}

template <bool (*F)(double, double&)>
StepResult UnaryOrFail(VEXTORIN_STEP_ARGS) {
    if (!F(top, top)) return Stop(kFailed, top);
    VEXTORIN_NEXT;
}

inline StepResult RectStep(VEXTORIN_STEP_ARGS) {
    if (!Rect(top, frame->values[0], top)) return Stop(kFailed, top);
    VEXTORIN_NEXT;
}

using BinaryFunction = bool (*)(double b, double a, double& result);

// b F a, where a is the right operand: from the stack top (b below it) or from a leaf (b on top).
template <BinaryFunction F, Source A>
[[gnu::noinline]] StepResult Binary(VEXTORIN_STEP_ARGS) {
    double a, b;
    if constexpr (A == Source::kStack) {
        a = top;
        VEXTORIN_POP_INTO(b);
    } else {
        a = Fetch<A>(ip, frame);
        b = top;
    }
    if (!F(b, a, top)) return Stop(kFailed, top);
    VEXTORIN_NEXT;
}

// The arithmetic words have a fast path without calls, so their steps need no stack frame: a
// finite result is final (a finite quotient had a divisor neither zero nor NaN). Anything else
// goes on to the full rules in a separate step.
template <Arithmetic O>
inline bool TryFast(double b, double a, double& r) {
    r = Apply<O>(b, a);
    return std::isfinite(r);
}

template <Arithmetic O, Source A>
StepResult ArithmeticStep(VEXTORIN_STEP_ARGS) {
    double result;
    if constexpr (A == Source::kStack) {
        if (TryFast<O>(*sp, top, result)) [[likely]] {
            top = result;
            --sp;
            VEXTORIN_NEXT;
        }
    } else if (TryFast<O>(top, Fetch<A>(ip, frame), result)) [[likely]] {
        top = result;
        VEXTORIN_NEXT;
    }
    return Binary<ApplyChecked<O>, A>(VEXTORIN_ARGS);
}

// A word of one argument whose value the operation below consumes at once: top = below o f(top).
// F is the word's function that cannot fail, or the one that may (which says whether it failed).
template <auto F, Arithmetic O>
StepResult UnaryIntoBelow(VEXTORIN_STEP_ARGS) {
    double a, result;
    if constexpr (std::is_invocable_r_v<bool, decltype(F), double, double&>) {
        if (!F(top, a)) return Stop(kFailed, top);
    } else {
        a = F(top);
    }
    if (TryFast<O>(*sp, a, result)) [[likely]] {
        top = result;
        --sp;
        VEXTORIN_NEXT;
    }
    top = a;
    return Binary<ApplyChecked<O>, Source::kStack>(VEXTORIN_ARGS);
}

// Both operands are leaves: pushes b F a.
template <BinaryFunction F, Source B, Source A>
StepResult LeafBinary(VEXTORIN_STEP_ARGS) {
    double result;
    if (!F(Fetch<B>(ip, frame), Fetch<A>(ip, frame), result)) return Stop(kFailed, top);
    VEXTORIN_PUSH(result);
    VEXTORIN_NEXT;
}

// top = top o a, under the full rules, for an a already computed (and not to be computed again:
// computing it may have reported a range error).
template <Arithmetic O>
[[gnu::noinline]] StepResult ApplyInFull(VEXTORIN_STEP_ARGS, double a) {
    if (!ApplyChecked<O>(top, a, top)) return Stop(kFailed, top);
    VEXTORIN_NEXT;
}

// A function of a leaf consumed at once by the operation below it: top = top o F(leaf).
template <Arithmetic O, double (*F)(double), Source S>
StepResult UnaryOfLeafIntoTop(VEXTORIN_STEP_ARGS) {
    const double a = F(Fetch<S>(ip, frame));
    double result;
    if (TryFast<O>(top, a, result)) [[likely]] {
        top = result;
        VEXTORIN_NEXT;
    }
    return ApplyInFull<O>(VEXTORIN_ARGS, a);
}

}  // namespace steps
