// The steps of PairThenLeaves trees without calls, one for each combination of their operations.
#include "engine/TreeFormTables.h"

namespace program::tree_tables {

template TreeForms FormsAt<steps::PairThenLeaves, 0>(unsigned);

}  // namespace program::tree_tables
