// The fused tree steps by shape, leaves with calls and operations: which step (and which whole-program
// entry) the lowering gives a small tree. Each tree's fast path is made for its operations, so
// that it computes without deciding on each; the full rules read them from the step's slots.
#pragma once

#include "engine/Checked.h"
#include "engine/Program.h"

namespace program {

enum class TreeShape { kPair, kPairThenLeaf, kLeafThenPair, kPairOfPairs, kPairThenLeaves, kLeavesThenPair };

constexpr int LeafCount(TreeShape shape) {
    return shape == TreeShape::kPair                                                ? 2
           : shape == TreeShape::kPairThenLeaf || shape == TreeShape::kLeafThenPair ? 3
                                                                                    : 4;
}

/// A tree pushed by a step of its own, or making up the whole program.
struct TreeForms {
    Instruction::Handler push;
    Entry whole;
};

/// The forms of a tree: its shape, the leaves that are functions of x or y (none, the first, or
/// the first two: calls 0, 1 or 3, plus steps::kInPlaceCalls where those are all ~ or abs) and its
/// operations in text order (LeafCount - 1 of them).
TreeForms FormsFor(TreeShape shape, unsigned calls, const steps::Arithmetic* operations);

/// The step computing top = top outer (tree) for a tree of a pair, a pair and a leaf, or two pairs,
/// without calls.
Instruction::Handler IntoTopFor(TreeShape shape, const steps::Arithmetic* operations,
                                steps::Arithmetic outer);

}  // namespace program
