// The equation classification: four tests tried in order, the first that holds makes it explicit.
#include "plot/Classify.h"

namespace {

// The lone side is exactly the letter and the other side does not contain it, even inside a word:
// "exp(y)" contains "x".
bool SolvedFor(std::string_view lone, std::string_view other, std::string_view letter) {
    return lone == letter && other.find(letter) == std::string_view::npos;
}

}  // namespace

bool IsExplicitEquation(std::string_view left, std::string_view right) {
    return SolvedFor(left, right, "y") || SolvedFor(left, right, "x") || SolvedFor(right, left, "y") ||
           SolvedFor(right, left, "x");
}
