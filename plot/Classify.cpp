// The equation classification: four tests tried in order, the first that holds gives the form.
#include "plot/Classify.h"

namespace {

// The lone side is exactly the letter and the other side does not contain it, even inside a word:
// "exp(y)" contains "x".
bool SolvedFor(std::string_view lone, std::string_view other, std::string_view letter) {
    return lone == letter && other.find(letter) == std::string_view::npos;
}

}  // namespace

EquationKind ClassifyEquation(std::string_view left, std::string_view right) {
    for (const auto& [lone, other] : {std::pair{left, right}, std::pair{right, left}}) {
        if (SolvedFor(lone, other, "y")) return EquationKind::Explicit;
        if (SolvedFor(lone, other, "x")) return EquationKind::Inverse;
    }
    return EquationKind::Implicit;
}
