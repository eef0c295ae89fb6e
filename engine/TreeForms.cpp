// Which step the lowering gives a tree; the pairs' tables are instantiated here, the larger ones
// in the other TreeForms*.cpp units.
#include "engine/TreeForms.h"

#include <type_traits>

#include "engine/TreeFormTables.h"

namespace program {

namespace {

using steps::Arithmetic;

// The operations packed two bits each, the first lowest.
unsigned Packed(const Arithmetic* operations, int count) {
    unsigned code = 0;
    for (int i = 0; i < count; ++i) code |= static_cast<unsigned>(operations[i]) << (2 * i);
    return code;
}

// A larger tree with calls spends its time in them: its steps read their operations from their
// slots, and only a whole program is made for them. A pair with calls has steps made for its
// operation, as one without.
template <class T>
TreeForms WithCalls(unsigned calls, unsigned index) {
    using steps::kInPlaceCalls;
    if (calls == 0) return tree_tables::FormsAt<T, 0>(index);
    if constexpr (std::is_same_v<T, steps::Pair>) {
        switch (calls) {
            case 1: return tree_tables::FormsAt<T, 1>(index);
            case 3: return tree_tables::FormsAt<T, 3>(index);
            case 1 | kInPlaceCalls: return tree_tables::FormsAt<T, 1 | kInPlaceCalls>(index);
            default: return tree_tables::FormsAt<T, 3 | kInPlaceCalls>(index);
        }
    }
    // A larger tree computes ~ and abs as any other function: its steps read their slots anyway.
    calls &= ~kInPlaceCalls;
    if (calls == 1) {
        return {steps::TreePush<T, 1>, tree_tables::WholeAt<T, 1>(index)};
    } else {
        return {steps::TreePush<T, 3>, tree_tables::WholeAt<T, 3>(index)};
    }
}

}  // namespace

TreeForms FormsFor(TreeShape shape, unsigned calls, const Arithmetic* operations) {
    const unsigned index = Packed(operations, LeafCount(shape) - 1);
    switch (shape) {
        case TreeShape::kPair: return WithCalls<steps::Pair>(calls, index);
        case TreeShape::kPairThenLeaf: return WithCalls<steps::PairThenLeaf>(calls, index);
        case TreeShape::kLeafThenPair: return WithCalls<steps::LeafThenPair>(calls, index);
        case TreeShape::kPairOfPairs: return WithCalls<steps::PairOfPairs>(calls, index);
        case TreeShape::kPairThenLeaves: return WithCalls<steps::PairThenLeaves>(calls, index);
        default: return WithCalls<steps::LeavesThenPair>(calls, index);
    }
}

Instruction::Handler IntoTopFor(TreeShape shape, const Arithmetic* operations, Arithmetic outer) {
    const int count = LeafCount(shape) - 1;
    const unsigned index = Packed(operations, count) | static_cast<unsigned>(outer) << (2 * count);
    switch (shape) {
        case TreeShape::kPair: return tree_tables::IntoTopAt<steps::Pair>(index);
        case TreeShape::kPairThenLeaf: return tree_tables::IntoTopAt<steps::PairThenLeaf>(index);
        case TreeShape::kLeafThenPair: return tree_tables::IntoTopAt<steps::LeafThenPair>(index);
        default: return tree_tables::IntoTopAt<steps::PairOfPairs>(index);
    }
}

}  // namespace program
