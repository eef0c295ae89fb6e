// Which of the two drawers an equation goes to: explicit (solved for x or y) or implicit.
#pragma once

#include <string_view>

/// True when the equation left = right is solved for one variable: one side is exactly "y" (or
/// "x") and the other side does not contain that letter anywhere. Byte-exact, case-sensitive,
/// no trimming.
bool IsExplicitEquation(std::string_view left, std::string_view right);
