// The steps of PairOfPairs trees without calls, one for each combination of their operations.
#include "engine/TreeFormTables.h"

namespace program::tree_tables {

template TreeForms FormsAt<steps::PairOfPairs, 0>(unsigned);

}  // namespace program::tree_tables
