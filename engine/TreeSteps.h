// The evaluator's fused tree steps: a small tree of the four arithmetic words over x, y and
// constants (perhaps functions of x and y) computed as one step. Internal to the engine: the
// lowering picks them, and a program that is one tree runs through ProgramRun::WholeTree.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/Steps.h"

namespace steps {

// Small trees of the four arithmetic words over leaves read from the frame, as one step. The
// leaves are numbered in the order the text gives them; the low six bits of the step's first four
// slots say where each leaf is in the frame, and their top two bits the tree's operations (as
// Arithmetic, in text order; the fourth, for a tree consumed by the operation below it, that
// operation). In a tree with calls a leaf may be a function of x or y that cannot fail: slots 4
// to 7 hold each leaf's function code (0 for none).
inline bool Finite(double v) { return std::fabs(v) < kInfinity; }

// The functions a leaf of a tree with calls may apply, by code: the words whose row allows it, in
// row order after code 0 (none). kQuietLeafFunctions are what the fast path calls (see
// words::Leaf), kLeafFunctions what the full rules call.
using LeafFunction = double (*)(double);
inline constexpr int kLeafFunctionCount = [] {
    int count = 1;
    for (const words::Word& word : words::kWords) count += word.leaf != words::Leaf::kNo;
    return count;
}();
// The words of those functions, by the same code.
inline constexpr auto kLeafFunctionWords = [] {
    std::array<std::int32_t, kLeafFunctionCount> indexes{-1};
    int code = 1;
    for (const words::Word& word : words::kWords)
        if (word.leaf != words::Leaf::kNo) indexes[code++] = word.index;
    return indexes;
}();
inline constexpr auto kQuietLeafFunctions = [] {
    std::array<LeafFunction, kLeafFunctionCount> functions{};
    for (int code = 1; code < kLeafFunctionCount; ++code) {
        const words::Word& word = words::kWords[kLeafFunctionWords[code]];
        functions[code] = word.leaf == words::Leaf::kLibrary ? word.library : word.value;
    }
    return functions;
}();
inline constexpr auto kLeafFunctions = [] {
    std::array<LeafFunction, kLeafFunctionCount> functions{};
    for (int code = 1; code < kLeafFunctionCount; ++code)
        functions[code] = words::kWords[kLeafFunctionWords[code]].value;
    return functions;
}();

// A word's code as a leaf's function; 0 for a word that is none.
constexpr std::uint8_t LeafFunctionCodeOf(std::int32_t index) {
    for (int code = 1; code < kLeafFunctionCount; ++code)
        if (kLeafFunctionWords[code] == index) return static_cast<std::uint8_t>(code);
    return 0;
}
// ~ and abs, which a leaf computes in place.
inline constexpr std::uint8_t kNegateCode = LeafFunctionCodeOf(opNegate);
static_assert(kNegateCode != 0 && LeafFunctionCodeOf(opAbs) != 0, "~ and abs are leaf functions");
constexpr bool ComputedInPlace(std::int32_t index) { return index == opNegate || index == opAbs; }

// Added to a tree's calls where every function of its leaves is computed in place: the step then
// makes no call, and keeps nothing across one.
inline constexpr unsigned kInPlaceCalls = 0x10;

// Where a tree step's slot keeps the leaf's frame slot, and where the operation.
inline constexpr std::uint8_t kSlotMask = 0x3F;
inline constexpr int kOperationShift = 6;

// What a tree step reads: its own slots, x and y (from the frame in a step, as they came in
// registers in a whole-tree program), and the values its slots index: the frame's (x, y, then the
// constants), or for a whole-tree program the program's constants alone (slot 2 first).
struct TreeInput {
    const double* values;
    const Instruction* ip;
    double x, y;
};

// What a step's tree reads: the frame.
inline TreeInput InFrame(const EvaluationFrame* frame, const Instruction* ip) {
    return {frame->values, ip, frame->values[0], frame->values[1]};
}

// How a tree reads its leaves: from the frame (kInFrame), or x and y from their registers and the
// constants from the program; and for the leaves in kCalls (a bit per leaf) through the function
// whose code the step gives.
template <unsigned kCalls, const auto& kFunctions, bool kInFrame = true>
struct TreeLeafValues {
    template <int I>
    static double Value(const TreeInput& in) {
        const std::uint8_t slot = in.ip->frameSlots[I] & kSlotMask;
        // A function applies to x or y only.
        if constexpr ((kCalls >> I) & 1) {
            // Read where it is needed: loaded up front, x and y would be kept across the calls.
            const double v = kInFrame ? in.values[slot] : slot == 0 ? in.x : in.y;
            const std::uint8_t code = in.ip->frameSlots[4 + I];
            if constexpr ((kCalls & kInPlaceCalls) != 0) return code == kNegateCode ? -v : std::fabs(v);
            // ~ is one instruction: no call for it.
            return code == kNegateCode ? -v : kFunctions[code](v);
        }
        if constexpr (kInFrame) return in.values[slot];
        return slot >= 2 ? in.values[slot - 2] : slot == 0 ? in.x : in.y;
    }
};

// Stores a program's frame constants: usually none or one or two, so a plain loop, kept from
// becoming a call to a general copy by an index the compiler cannot follow.
[[gnu::always_inline]] inline void CopyConstants(double* to, const double* from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        to[i] = from[i];
        asm("" : "+r"(i));
    }
}

// The operation that a step's slot at `position` holds.
inline Arithmetic OperationAt(const Instruction* ip, int position) {
    return static_cast<Arithmetic>(ip->frameSlots[position] >> kOperationShift);
}
inline double Apply(Arithmetic o, double b, double a) {
    return WithArithmetic(o, [=]<Arithmetic O>() { return Apply<O>(b, a); });
}
inline bool FullRules(Arithmetic o, double b, double a, double& r) {
    return WithArithmetic(o, [&]<Arithmetic O>() { return ApplyChecked<O>(b, a, r); });
}

// Where a tree's operations come from: the step's slots, or fixed when the step is made for them.
struct SlotOperations {
    template <int P>
    static Arithmetic At(const Instruction* ip) {
        return OperationAt(ip, P);
    }
};
// kCode holds the operation at position P in its bits 2P and 2P + 1, as Arithmetic. A step made for
// its operations computes without a branch on each: a small formula's fast path is twice as fast.
template <unsigned kCode>
struct FixedOperations {
    template <int P>
    static constexpr Arithmetic At(const Instruction*) {
        return static_cast<Arithmetic>((kCode >> (2 * P)) & 3u);
    }
};

template <int I>
struct Leaf {};
// A node whose operation is the step's P-th.
template <int P, class B, class A>
struct Node {};

template <class T>
struct Tree;

template <int I>
struct Tree<Leaf<I>> {
    template <class Leaves, class Operations = SlotOperations>
    static double Fast(const TreeInput& in, bool&) {
        return Leaves::template Value<I>(in);
    }
    template <class Leaves>
    static bool Full(const TreeInput& in, double& r) {
        r = Leaves::template Value<I>(in);
        return true;
    }
};

// Without a check per operation: the caller checks the divisors (here) and the root.
template <int P, class B, class A>
struct Tree<Node<P, B, A>> {
    template <class Leaves, class Operations = SlotOperations>
    static double Fast(const TreeInput& in, bool& fit) {
        const double b = Tree<B>::template Fast<Leaves, Operations>(in, fit);
        const double a = Tree<A>::template Fast<Leaves, Operations>(in, fit);
        const Arithmetic o = Operations::template At<P>(in.ip);
        fit &= o != Arithmetic::kDivide || Finite(a);
        return Apply(o, b, a);
    }
    // In the order of the postfix list: left tree, right tree, this operation.
    template <class Leaves>
    static bool Full(const TreeInput& in, double& r) {
        double b, a;
        return Tree<B>::template Full<Leaves>(in, b) && Tree<A>::template Full<Leaves>(in, a) &&
               FullRules(OperationAt(in.ip, P), b, a, r);
    }
};

using Pair = Node<0, Leaf<0>, Leaf<1>>;                                                // a o1 b
using PairThenLeaf = Node<1, Node<0, Leaf<0>, Leaf<1>>, Leaf<2>>;                      // (a o1 b) o2 c
using LeafThenPair = Node<1, Leaf<0>, Node<0, Leaf<1>, Leaf<2>>>;                      // a o2 (b o1 c)
using PairOfPairs = Node<2, Node<0, Leaf<0>, Leaf<1>>, Node<1, Leaf<2>, Leaf<3>>>;     // (a o1 b) o3 (c o2 d)
using PairThenLeaves = Node<2, PairThenLeaf, Leaf<3>>;                                 // ((a o1 b) o2 c) o3 d
using LeavesThenPair = Node<2, Leaf<0>, Node<1, Leaf<1>, Node<0, Leaf<2>, Leaf<3>>>>;  // a o3 (b o2 (c o1 d))

// The operation below a tree that it is consumed by, in its step's fourth slot.
inline constexpr int kOuterOperation = 3;

// A tree with calls uses the quiet functions in its fast path and the reporting ones under the full
// rules. Calls are taken in the first leaf, or the first two: a formula that begins with functions
// of x and y (kInPlaceCalls added where they are all ~ or abs).
template <unsigned kCalls>
struct TreeLeaves {
    static_assert((kCalls & ~kInPlaceCalls) == 0 || (kCalls & ~kInPlaceCalls) == 1 ||
                  (kCalls & ~kInPlaceCalls) == 3);
    using Fast = TreeLeafValues<kCalls, kQuietLeafFunctions>;
    using Full = TreeLeafValues<kCalls, kLeafFunctions>;
    using Whole = TreeLeafValues<kCalls, kQuietLeafFunctions, false>;
};
using PlainLeaves = TreeLeaves<0>::Fast;

// A tree step's fast path computes without a check per operation. A finite root and finite
// divisors prove every operation had finite operands and a finite result: +, - and * of a
// non-finite operand are never finite, nor is a quotient of a non-finite dividend or of a zero or
// NaN divisor, and only a divisor's infinity can vanish (into a zero quotient). The full rules
// would then give the same value without an error, and no function of a leaf could have reported
// a range error. Anything else runs the tree again under the full rules, in order; what the fast
// path computed has had no effect.
template <class T, unsigned kCalls>
[[gnu::noinline]] StepResult TreeInFull(VEXTORIN_STEP_ARGS) {
    double result;
    if (!Tree<T>::template Full<typename TreeLeaves<kCalls>::Full>(InFrame(frame, ip), result))
        return Stop(kFailed, top);
    VEXTORIN_PUSH(result);
    VEXTORIN_NEXT;
}

// Pushes the tree's value.
template <class T, unsigned kCalls, class Operations = SlotOperations>
StepResult TreePush(VEXTORIN_STEP_ARGS) {
    bool fit = true;
    const double result =
        Tree<T>::template Fast<typename TreeLeaves<kCalls>::Fast, Operations>(InFrame(frame, ip), fit);
    if (fit & Finite(result)) [[likely]] {
        VEXTORIN_PUSH(result);
        VEXTORIN_NEXT;
    }
    return TreeInFull<T, kCalls>(VEXTORIN_ARGS);
}

template <class T>
[[gnu::noinline]] StepResult TreeIntoTopInFull(VEXTORIN_STEP_ARGS) {
    double a;
    if (!Tree<T>::template Full<PlainLeaves>(InFrame(frame, ip), a)) return Stop(kFailed, top);
    if (!FullRules(OperationAt(ip, kOuterOperation), top, a, top)) return Stop(kFailed, top);
    VEXTORIN_NEXT;
}

// The tree consumed at once by the operation below it: top = top o tree.
template <class T, class Operations = SlotOperations>
StepResult TreeIntoTop(VEXTORIN_STEP_ARGS) {
    bool fit = true;
    const double a = Tree<T>::template Fast<PlainLeaves, Operations>(InFrame(frame, ip), fit);
    const Arithmetic o = Operations::template At<kOuterOperation>(ip);
    fit &= o != Arithmetic::kDivide || Finite(a);
    const double result = Apply(o, top, a);
    if (fit & Finite(result)) [[likely]] {
        top = result;
        VEXTORIN_NEXT;
    }
    return TreeIntoTopInFull<T>(VEXTORIN_ARGS);
}

#undef VEXTORIN_POP_INTO
#undef VEXTORIN_PUSH
#undef VEXTORIN_ARGS
#undef VEXTORIN_NEXT
#undef VEXTORIN_STEP_ARGS

}  // namespace steps
