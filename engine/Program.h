// The evaluator's program: postfix elements lowered to instructions once, when compiled.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/JExpress.h"

namespace program {

/// Lowers a postfix list. The stack depth before each element is fixed by the list alone, so an
/// operator short of operands and a final depth other than one become a failing step where they
/// occur. maxDepth receives the deepest stack the program reaches.
void Lower(const std::vector<JElem>& postfix, std::vector<Instruction>& code, std::size_t& maxDepth);

}  // namespace program
