// The steps that fold a tree of a pair and a leaf, or of two pairs, into the top, one for each
// combination of the tree's operations and the outer one.
#include "engine/TreeFormTables.h"

namespace program::tree_tables {

template Instruction::Handler IntoTopAt<steps::PairThenLeaf>(unsigned);
template Instruction::Handler IntoTopAt<steps::LeafThenPair>(unsigned);
template Instruction::Handler IntoTopAt<steps::PairOfPairs>(unsigned);

}  // namespace program::tree_tables
