// The steps of PairThenLeaves trees without calls, one for each combination of their operations, and
// the whole-program entries of those with calls.
#include "engine/TreeFormTables.h"

namespace program::tree_tables {

template TreeForms FormsAt<steps::PairThenLeaves, 0>(unsigned);
template Entry WholeAt<steps::PairThenLeaves, 1>(unsigned);
template Entry WholeAt<steps::PairThenLeaves, 3>(unsigned);

}  // namespace program::tree_tables
