// Which way an equation is drawn: sampled per column, sampled per row, or scanned.
#pragma once

#include <string_view>

/// The form of the equation left = right, which decides how JDrawer draws it.
enum class EquationKind {
    Explicit,  ///< y = f(x): one sample per pixel column
    Inverse,   ///< x = g(y): one sample per pixel row
    Implicit,  ///< solved for neither letter: the picture is scanned pixel by pixel
};

/// Explicit or Inverse when one side is exactly "y" (or "x") and the other side does not contain
/// that letter anywhere, the left side's "y", the left side's "x", the right side's "y", the right
/// side's "x" tried in this order; otherwise Implicit. Byte-exact, case-sensitive, no trimming.
EquationKind ClassifyEquation(std::string_view left, std::string_view right);
