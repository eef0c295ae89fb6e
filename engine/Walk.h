// The walked tree: a program of calls, run as a tree of nodes. Internal to the engine.
//
// A step that calls the maths library keeps the run's state (its place in the program, the stack,
// the frame) across the call, saved and restored around it, and then dispatches to the next step.
// A node keeps nothing: it computes its operands and ends in a jump to the library, which returns
// straight to the node that needed the value. So a formula of several calls and little else runs
// as nodes rather than steps, under the rule of the fused tree steps: every value is computed
// without a check, an operation that could turn a pending infinity or NaN finite (a divisor, the
// argument of exp, TanH, arctan or arccot) gives NaN instead, and a function gives NaN wherever its
// word would fail (ln, lg and sqrt out of their domain, a periodic function of 2^53 or more). A
// finite root is then the value the steps would give, without an error or a range report (the
// nodes call the library, which reports nothing); anything else runs the steps from the start.
// The words are those the machine code takes, computed as it computes them.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/JExpress.h"

namespace walk {

struct Node;
/// Computes a node's value (x and y are the run's, kept by its thread).
using Evaluate = double (*)(const Node* node);

struct Node;
/// A term of a sum: its node, and whether it is subtracted.
struct Term {
    const Node* node;
    bool subtract;
};

struct Node {
    Evaluate evaluate = nullptr;
    // The operands that are nodes: b, the left one or a function's argument, and a, the right one.
    const Node* b = nullptr;
    const Node* a = nullptr;
    // The operands that are constants.
    double bConstant = 0.0;
    double aConstant = 0.0;
    // The words applied to leaf operands, as functions of the leaf's value.
    double (*bFunction)(double) = nullptr;
    double (*aFunction)(double) = nullptr;
    // A sum's terms, in text order: the first is not subtracted.
    const Term* terms = nullptr;
    std::size_t count = 0;
    // A small tree of the four words over leaves: where its leaves are, as a tree step has them
    // (x 0, y 1, the tree's constants from 2).
    Instruction tree;
};

/// The nodes of a program; never changed once built, and so shared by copies.
struct Tree {
    std::vector<Node> nodes;
    std::vector<Term> terms;
    std::vector<double> constants;  // those of its small trees, stored after x and y by each run
    const Node* root = nullptr;
};

/// The program's tree, where the nodes run it faster than the steps: two calls of the library or
/// more, and no more than six arithmetic words for each (the steps' fused trees compute arithmetic
/// faster); every word one the machine code takes; not deeper than 64 levels (each a native call).
/// A word of a pair of leaves is one node with it (sin(x*y)), as are a tree of three or four
/// leaves, an operation on two words of leaves (sin(x)*cos(y)), and a sum of three terms or more:
/// one node for all of them. Null as well while any floating-point trap is unmasked (the denormal
/// trap included): the nodes compute operands the steps may never reach, which only a trap could
/// tell apart. Reads the control registers once.
std::shared_ptr<const Tree> Build(const std::vector<JElem>& postfix);

/// Whether compiles may give programs a walked tree (on by default; tests switch it off to compare
/// the nodes with the steps).
void SetEnabled(bool enabled);

}  // namespace walk
