// The tables behind TreeForms.h: for a tree type, one step for each combination of the operations
// it holds, built at compile time. Each large table is instantiated in a unit of its own
// (TreeForms*.cpp), so that they compile side by side and no object grows large.
#pragma once

#include <array>
#include <utility>

#include "engine/ProgramRun.h"
#include "engine/TreeForms.h"
#include "engine/TreeSteps.h"

namespace program::tree_tables {

// The leaves of a tree type, and so its operations (one fewer).
template <class T>
constexpr int kLeaves = 0;
template <int I>
constexpr int kLeaves<steps::Leaf<I>> = 1;
template <int P, class B, class A>
constexpr int kLeaves<steps::Node<P, B, A>> = kLeaves<B> + kLeaves<A>;

template <class T>
constexpr int kOperations = kLeaves<T> - 1;

template <class T, unsigned kCalls, unsigned kCode>
constexpr TreeForms kFixedForms{steps::TreePush<T, kCalls, steps::FixedOperations<kCode>>,
                                ProgramRun::WholeTree<T, kCalls, steps::FixedOperations<kCode>>};

template <class T, unsigned kCalls, unsigned... kCode>
constexpr auto FormsTable(std::integer_sequence<unsigned, kCode...>) {
    return std::array<TreeForms, sizeof...(kCode)>{kFixedForms<T, kCalls, kCode>...};
}

// The forms of a tree with those leaves' calls whose operations, packed two bits each from the
// first, are index.
template <class T, unsigned kCalls>
TreeForms FormsAt(unsigned index) {
    static constexpr auto kTable =
        FormsTable<T, kCalls>(std::make_integer_sequence<unsigned, 1u << (2 * kOperations<T>)>());
    return kTable.at(index);
}

template <class T, unsigned kCalls, unsigned... kCode>
constexpr auto WholeTable(std::integer_sequence<unsigned, kCode...>) {
    return std::array<Entry, sizeof...(kCode)>{
        ProgramRun::WholeTree<T, kCalls, steps::FixedOperations<kCode>>...};
}

// The whole-program entry alone, for a larger tree with calls: its steps read their operations
// from the slots (their calls dominate), but a program that is the tree alone has no step besides
// it, and reading them costs it a tenth.
template <class T, unsigned kCalls>
Entry WholeAt(unsigned index) {
    static constexpr auto kTable =
        WholeTable<T, kCalls>(std::make_integer_sequence<unsigned, 1u << (2 * kOperations<T>)>());
    return kTable.at(index);
}

// The tree's operations in positions 0 up and the outer one in position kOuterOperation.
template <int kCount, unsigned kIndex>
constexpr unsigned kIntoTopCode = (kIndex & ((1u << (2 * kCount)) - 1)) |
                                  ((kIndex >> (2 * kCount)) << (2 * steps::kOuterOperation));

template <class T, unsigned... kIndex>
constexpr auto IntoTopTable(std::integer_sequence<unsigned, kIndex...>) {
    return std::array<Instruction::Handler, sizeof...(kIndex)>{
        steps::TreeIntoTop<T, steps::FixedOperations<kIntoTopCode<kOperations<T>, kIndex>>>...};
}

// The step of top = top outer (tree): index packs the tree's operations, then the outer one.
template <class T>
Instruction::Handler IntoTopAt(unsigned index) {
    static constexpr auto kTable =
        IntoTopTable<T>(std::make_integer_sequence<unsigned, 1u << (2 * kOperations<T> + 2)>());
    return kTable.at(index);
}

extern template TreeForms FormsAt<steps::PairOfPairs, 0>(unsigned);
extern template TreeForms FormsAt<steps::PairThenLeaves, 0>(unsigned);
extern template TreeForms FormsAt<steps::LeavesThenPair, 0>(unsigned);
extern template Entry WholeAt<steps::PairOfPairs, 1>(unsigned);
extern template Entry WholeAt<steps::PairOfPairs, 3>(unsigned);
extern template Entry WholeAt<steps::PairThenLeaves, 1>(unsigned);
extern template Entry WholeAt<steps::PairThenLeaves, 3>(unsigned);
extern template Entry WholeAt<steps::LeavesThenPair, 1>(unsigned);
extern template Entry WholeAt<steps::LeavesThenPair, 3>(unsigned);
extern template Instruction::Handler IntoTopAt<steps::PairThenLeaf>(unsigned);
extern template Instruction::Handler IntoTopAt<steps::LeafThenPair>(unsigned);
extern template Instruction::Handler IntoTopAt<steps::PairOfPairs>(unsigned);

}  // namespace program::tree_tables
