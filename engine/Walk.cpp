// The walked tree's nodes, and its building from the postfix list.
#include "engine/Walk.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/Checked.h"
#include "engine/FloatEnvironment.h"
#include "engine/ProgramRun.h"
#include "engine/TreeForms.h"
#include "engine/TreeSteps.h"
#include "engine/Words.h"

namespace walk {
namespace {

using steps::Arithmetic;
using words::Native;

// Where a node finds an operand.
enum class Operand : std::uint8_t { kNode, kX, kY, kConstant };
constexpr int kOperandCount = 4;
// The leaves: x, y or a constant (Operand's values after kNode).
constexpr int kLeafCount = kOperandCount - 1;
constexpr Operand LeafAt(std::size_t i) { return static_cast<Operand>(i + 1); }

using steps::Finite;

// The run's x and y, and the constants of its small trees. Not passed down as arguments: a node of
// two operands would have to keep them across the first one's call, as well as itself. A run
// computes no other expression, so a thread needs one set.
constexpr std::size_t kMostConstants = program::kFrameConstants;
alignas(16) thread_local double t_values[2 + kMostConstants];
struct Run {
    const JExpress* express;
    double* value;
};
alignas(16) thread_local Run t_run;

template <Operand K>
[[gnu::always_inline]] inline double Read(const Node* node, double constant) {
    if constexpr (K == Operand::kNode) return node->evaluate(node);
    if constexpr (K == Operand::kX) return t_values[0];
    if constexpr (K == Operand::kY) return t_values[1];
    return constant;
}

// b o a. The operand that is a node is computed first, so that the other, a load, is not kept
// across the call.
template <Arithmetic O, Operand B, Operand A>
double ArithmeticNode(const Node* node) {
    double b, a;
    if constexpr (B != Operand::kNode && A == Operand::kNode) {
        a = Read<A>(node->a, node->aConstant);
        b = Read<B>(node->b, node->bConstant);
    } else {
        b = Read<B>(node->b, node->bConstant);
        a = Read<A>(node->a, node->aConstant);
    }
    // A quotient of an infinite divisor may be finite (zero): the divisor is checked here, as the
    // steps check it; any other non-finite operand stays non-finite up to the root.
    if constexpr (O == Arithmetic::kDivide) return Finite(a) ? b / a : steps::kNaN;
    return steps::Apply<O>(b, a);
}

// A word's function as the machine code computes it: the library's, NaN where the word fails or
// where an infinity could turn finite. Not for an argument that is x, y or a constant (kOfLeaf):
// an infinity there is the input's, which the steps take as it is, not a stop pending.
template <std::size_t I, bool kOfLeaf = false>
[[gnu::always_inline]] inline double Quiet(double c) {
    constexpr words::Word word = words::kWords[I];
    if constexpr (word.native == Native::kNegate) {
        return -c;
    } else if constexpr (word.native == Native::kAbs) {
        return std::fabs(c);
    } else if constexpr (word.native == Native::kSqrt) {
        return c < 0.0 ? steps::kNaN : std::sqrt(c);
    } else {
        static_assert(word.native == Native::kCall);
        if constexpr (word.turnsInfinityFinite && !kOfLeaf)
            if (!Finite(c)) return steps::kNaN;
        if constexpr (word.periodic)
            if (!(std::fabs(c) < steps::kTwoPow53)) return steps::kNaN;
        if constexpr (word.positiveArgument)
            if (!(c > 0.0)) return steps::kNaN;
        if constexpr (word.fromHalfPi) return steps::kHalfPi - word.library(c);
        return word.library(c);
    }
}

template <std::size_t I, Operand C>
double CallNode(const Node* node) {
    return Quiet<I, C != Operand::kNode>(Read<C>(node->b, node->bConstant));
}

// A word of a pair of leaves (sin(x*y), ln(1+x)): one node for both.
template <std::size_t I, Arithmetic O, Operand B, Operand A>
double CallOfPairNode(const Node* node) {
    const double b = Read<B>(nullptr, node->bConstant), a = Read<A>(nullptr, node->aConstant);
    if constexpr (O == Arithmetic::kDivide) return Quiet<I>(Finite(a) ? b / a : steps::kNaN);
    return Quiet<I>(steps::Apply<O>(b, a));
}

// A small tree of the four words over x, y and constants, computed as the fused tree steps compute
// it, made for its operations (kCode as steps::FixedOperations reads it).
template <class T, unsigned kCode>
double TreeNode(const Node* node) {
    bool fit = true;
    const double r = steps::Tree<T>::template Fast<steps::PlainLeaves, steps::FixedOperations<kCode>>(
        {t_values, &node->tree, t_values[0], t_values[1]}, fit);
    return fit ? r : steps::kNaN;
}
template <class T, std::size_t... C>
constexpr auto TreeNodes(std::index_sequence<C...>) {
    return std::array<Evaluate, sizeof...(C)>{TreeNode<T, C>...};
}
constexpr auto kPairThenLeafNodes = TreeNodes<steps::PairThenLeaf>(std::make_index_sequence<16>());
constexpr auto kLeafThenPairNodes = TreeNodes<steps::LeafThenPair>(std::make_index_sequence<16>());
constexpr auto kPairOfPairsNodes = TreeNodes<steps::PairOfPairs>(std::make_index_sequence<64>());
constexpr auto kPairThenLeavesNodes = TreeNodes<steps::PairThenLeaves>(std::make_index_sequence<64>());
constexpr auto kLeavesThenPairNodes = TreeNodes<steps::LeavesThenPair>(std::make_index_sequence<64>());

using program::TreeShape;

// The node of a tree of three or four leaves, by its shape and its operations in text order.
Evaluate TreeNodeFor(TreeShape shape, const Arithmetic* operations) {
    unsigned code = 0;
    for (int p = 0; p < program::LeafCount(shape) - 1; ++p)
        code |= static_cast<unsigned>(operations[p]) << (2 * p);
    switch (shape) {
        case TreeShape::kPairThenLeaf: return kPairThenLeafNodes[code];
        case TreeShape::kLeafThenPair: return kLeafThenPairNodes[code];
        case TreeShape::kPairOfPairs: return kPairOfPairsNodes[code];
        case TreeShape::kPairThenLeaves: return kPairThenLeavesNodes[code];
        case TreeShape::kLeavesThenPair: return kLeavesThenPairNodes[code];
        default: return nullptr;  // a pair is an arithmetic node
    }
}

// A leaf as a sum's term.
template <Operand K>
double LeafNode(const Node* node) {
    return Read<K>(nullptr, node->bConstant);
}

// t1 + t2 - ... + tn, each term added or subtracted in text order: one node, rather than one for
// each + and -.
double SumNode(const Node* node) {
    const Term* term = node->terms;
    const Term* const end = term + node->count;
    double sum = term->node->evaluate(term->node);
    for (++term; term != end; ++term) {
        const double v = term->node->evaluate(term->node);
        sum = term->subtract ? sum - v : sum + v;
    }
    return sum;
}

// A short sum with its signs fixed: kSubtracted has bit i set where term i + 1 is subtracted.
template <int kCount, unsigned kSubtracted>
double ShortSumNode(const Node* node) {
    const Term* terms = node->terms;
    double sum = terms[0].node->evaluate(terms[0].node);
    [&]<int... I>(std::integer_sequence<int, I...>) {
        ((sum = (kSubtracted >> I) & 1 ? sum - terms[I + 1].node->evaluate(terms[I + 1].node)
                                       : sum + terms[I + 1].node->evaluate(terms[I + 1].node)),
         ...);
    }
    (std::make_integer_sequence<int, kCount - 1>());
    return sum;
}
// Sums of up to kLongestShortSum terms have a node for their signs.
constexpr std::size_t kLongestShortSum = 4;
template <int kCount, unsigned... S>
constexpr std::array<Evaluate, sizeof...(S)> ShortSums(std::integer_sequence<unsigned, S...>) {
    return {ShortSumNode<kCount, S>...};
}
constexpr auto kSumsOfThree = ShortSums<3>(std::make_integer_sequence<unsigned, 4>());
constexpr auto kSumsOfFour = ShortSums<4>(std::make_integer_sequence<unsigned, 8>());
static_assert(kLongestShortSum == 4, "a node for each sign of each short sum");

Evaluate SumFor(const std::vector<Term>& terms) {
    if (terms.size() > kLongestShortSum) return SumNode;
    unsigned subtracted = 0;
    for (std::size_t i = 1; i < terms.size(); ++i)
        subtracted |= static_cast<unsigned>(terms[i].subtract) << (i - 1);
    return terms.size() == 3 ? kSumsOfThree[subtracted] : kSumsOfFour[subtracted];
}

// b o a, where each is a word applied to a leaf (arctan(x)*arccot(y)): one node for the three.
template <Arithmetic O, Operand B, Operand A>
double ArithmeticOfCallsNode(const Node* node) {
    const double b = node->bFunction(Read<B>(nullptr, node->bConstant));
    const double a = node->aFunction(Read<A>(nullptr, node->aConstant));
    if constexpr (O == Arithmetic::kDivide) return Finite(a) ? b / a : steps::kNaN;
    return steps::Apply<O>(b, a);
}

// A word applied to a leaf, as a function of the leaf's value: the library's own where the word
// adds nothing to it (exp, arctan, SinH, CosH, TanH), so that the node calls it directly.
template <std::size_t I>
double OfLeaf(double c) {
    return Quiet<I, true>(c);
}

using Row = std::array<Evaluate, kOperandCount>;

template <Arithmetic O, Operand B, std::size_t... A>
constexpr Row ArithmeticRow(std::index_sequence<A...>) {
    return {ArithmeticNode<O, B, static_cast<Operand>(A)>...};
}
template <Arithmetic O, std::size_t... B>
constexpr std::array<Row, kOperandCount> ArithmeticRows(std::index_sequence<B...>) {
    return {ArithmeticRow<O, static_cast<Operand>(B)>(std::make_index_sequence<kOperandCount>())...};
}
// By operation, then where b is, then where a is.
constexpr std::array<std::array<Row, kOperandCount>, steps::kArithmeticCount> kArithmeticNodes = {
    ArithmeticRows<Arithmetic::kAdd>(std::make_index_sequence<kOperandCount>()),
    ArithmeticRows<Arithmetic::kSubtract>(std::make_index_sequence<kOperandCount>()),
    ArithmeticRows<Arithmetic::kMultiply>(std::make_index_sequence<kOperandCount>()),
    ArithmeticRows<Arithmetic::kDivide>(std::make_index_sequence<kOperandCount>())};

template <std::size_t... K>
constexpr Row LeafNodes(std::index_sequence<K...>) {
    return {nullptr, LeafNode<LeafAt(K)>...};
}
constexpr Row kLeafNodes = LeafNodes(std::make_index_sequence<kLeafCount>());

// A word of one argument a node computes.
constexpr bool Walked(const words::Word& word) {
    return word.arity == 1 && (word.native == Native::kNegate || word.native == Native::kAbs ||
                               word.native == Native::kSqrt || word.native == Native::kCall);
}
// A word that calls the library (sqrt is an instruction).
constexpr bool Calls(const words::Word& word) { return word.native == Native::kCall; }

template <std::size_t I, std::size_t... C>
constexpr Row CallRow(std::index_sequence<C...>) {
    if constexpr (Walked(words::kWords[I]))
        return {CallNode<I, static_cast<Operand>(C)>...};
    else
        return {};
}
template <std::size_t... I>
constexpr std::array<Row, sizeof...(I)> CallRows(std::index_sequence<I...>) {
    return {CallRow<I>(std::make_index_sequence<kOperandCount>())...};
}
// By word, then where its argument is; none for a word no node computes.
constexpr auto kCallNodes = CallRows(std::make_index_sequence<JOperatorSet::kCount>());

using PairRow = std::array<std::array<Evaluate, kLeafCount>, kLeafCount>;
// K is b's leaf times kLeafCount plus a's.
template <std::size_t I, Arithmetic O, std::size_t... K>
constexpr PairRow CallOfPairRows(std::index_sequence<K...>) {
    PairRow rows{};
    ((rows[K / kLeafCount][K % kLeafCount] =
          CallOfPairNode<I, O, LeafAt(K / kLeafCount), LeafAt(K % kLeafCount)>),
     ...);
    return rows;
}
constexpr auto kPairs = std::make_index_sequence<kLeafCount * kLeafCount>();
template <std::size_t I>
constexpr std::array<PairRow, steps::kArithmeticCount> CallOfPairAt() {
    if constexpr (Walked(words::kWords[I]))
        return {CallOfPairRows<I, Arithmetic::kAdd>(kPairs), CallOfPairRows<I, Arithmetic::kSubtract>(kPairs),
                CallOfPairRows<I, Arithmetic::kMultiply>(kPairs),
                CallOfPairRows<I, Arithmetic::kDivide>(kPairs)};
    else
        return {};
}
template <std::size_t... I>
constexpr std::array<std::array<PairRow, steps::kArithmeticCount>, sizeof...(I)> CallOfPairs(
    std::index_sequence<I...>) {
    return {CallOfPairAt<I>()...};
}
// By word, operation, where b is and where a is (leaves only).
constexpr auto kCallOfPairNodes = CallOfPairs(std::make_index_sequence<JOperatorSet::kCount>());

using LeafFunction = double (*)(double);
template <std::size_t I>
constexpr LeafFunction OfLeafAt() {
    constexpr words::Word word = words::kWords[I];
    if constexpr (!Walked(word))
        return nullptr;
    else if constexpr (word.native == Native::kCall && !word.periodic && !word.positiveArgument &&
                       !word.fromHalfPi)
        return word.library;
    else
        return OfLeaf<I>;
}
template <std::size_t... I>
constexpr std::array<LeafFunction, sizeof...(I)> OfLeaves(std::index_sequence<I...>) {
    return {OfLeafAt<I>()...};
}
// By word: its function of a leaf; none for a word no node computes.
constexpr auto kOfLeaf = OfLeaves(std::make_index_sequence<JOperatorSet::kCount>());

// K is b's leaf times kLeafCount plus a's.
template <Arithmetic O, std::size_t... K>
constexpr PairRow ArithmeticOfCallsRows(std::index_sequence<K...>) {
    PairRow rows{};
    ((rows[K / kLeafCount][K % kLeafCount] =
          ArithmeticOfCallsNode<O, LeafAt(K / kLeafCount), LeafAt(K % kLeafCount)>),
     ...);
    return rows;
}
// By operation, where b's leaf is and where a's is.
constexpr std::array<PairRow, steps::kArithmeticCount> kArithmeticOfCallsNodes = {
    ArithmeticOfCallsRows<Arithmetic::kAdd>(kPairs), ArithmeticOfCallsRows<Arithmetic::kSubtract>(kPairs),
    ArithmeticOfCallsRows<Arithmetic::kMultiply>(kPairs), ArithmeticOfCallsRows<Arithmetic::kDivide>(kPairs)};

// Deeper trees run as steps: each level is a native call.
constexpr int kDeepest = 64;
// The nodes pay off where calls are a large part of the work: fewer calls than this, or more than
// kMostOperationsPerCall arithmetic words for each, run as steps, whose fused trees compute the
// arithmetic faster.
constexpr int kFewestCalls = 2;
constexpr int kMostOperationsPerCall = 6;

std::atomic<bool> g_enabled{true};

struct Value {
    Operand where;
    double constant = 0.0;
    const Node* node = nullptr;
    int depth = 0;
    // An arithmetic node: its operation and where its operands are.
    bool arithmetic = false;
    Arithmetic operation{};
    Operand b{}, a{};
    int sum = -1;  // a sum's index among the builder's
    // A small tree of the four words over leaves (a pair too): its shape, its operations and
    // leaves in text order.
    bool tree = false;
    TreeShape shape = TreeShape::kPair;
    Arithmetic operations[3] = {};
    Operand leaves[4] = {};
    double leafConstants[4] = {};

    // A word applied to a leaf: the word, and where the leaf is.
    std::int32_t ofLeaf = -1;
    Operand leaf{};
    double leafConstant = 0.0;

    bool Leaf() const { return where != Operand::kNode; }
    // A node of the four words over two leaves.
    bool Pair() const { return tree && shape == TreeShape::kPair; }
    int LeafCount() const { return tree ? program::LeafCount(shape) : 1; }
};

// b o a as one small tree, where the fused trees have its shape: the shape and the operations.
std::optional<std::pair<TreeShape, std::array<Arithmetic, 3>>> Joined(const Value& b, const Value& a,
                                                                      Arithmetic o) {
    const auto is = [](const Value& v, TreeShape shape) { return v.tree && v.shape == shape; };
    if (b.Leaf() && a.Leaf()) return {{TreeShape::kPair, {o}}};
    if (is(b, TreeShape::kPair) && a.Leaf()) return {{TreeShape::kPairThenLeaf, {b.operations[0], o}}};
    if (b.Leaf() && is(a, TreeShape::kPair)) return {{TreeShape::kLeafThenPair, {a.operations[0], o}}};
    if (is(b, TreeShape::kPair) && is(a, TreeShape::kPair))
        return {{TreeShape::kPairOfPairs, {b.operations[0], a.operations[0], o}}};
    if (is(b, TreeShape::kPairThenLeaf) && a.Leaf())
        return {{TreeShape::kPairThenLeaves, {b.operations[0], b.operations[1], o}}};
    if (b.Leaf() && is(a, TreeShape::kLeafThenPair))
        return {{TreeShape::kLeavesThenPair, {a.operations[0], a.operations[1], o}}};
    return std::nullopt;
}

bool AddsOrSubtracts(Arithmetic o) { return o == Arithmetic::kAdd || o == Arithmetic::kSubtract; }

// Whether the nodes are to run the program, from its words alone (before anything is allocated for
// them): every word one a node computes, two calls of the library or more, and few arithmetic words
// for each.
bool WorthWalking(const std::vector<JElem>& postfix) {
    int calls = 0, operations = 0;
    for (const JElem& element : postfix) {
        if (element.Kind == ekNumber || element.Kind == ekVariable) continue;
        const words::Word& word = words::Of(element.Index);
        if (word.kind == words::Kind::kArithmetic)
            ++operations;
        else if (Walked(word))
            calls += Calls(word);
        else
            return false;
    }
    return calls >= kFewestCalls && operations <= kMostOperationsPerCall * calls;
}

}  // namespace

std::shared_ptr<const Tree> Build(const std::vector<JElem>& postfix) {
    if (!g_enabled.load(std::memory_order_relaxed) || !WorthWalking(postfix) ||
        !steps::ReadFloatEnvironment().trapsMasked)
        return nullptr;
    auto tree = std::make_shared<Tree>();
    // Two nodes at most per element (a leaf may become a sum's term), reserved up front: the nodes
    // point at each other.
    tree->nodes.reserve(2 * postfix.size());
    std::vector<Value> stack;
    const auto add = [&](const Node& node, int depth) -> Value& {
        tree->nodes.push_back(node);
        return stack.emplace_back(Value{Operand::kNode, 0.0, &tree->nodes.back(), depth});
    };
    // The sums' terms while they grow (other sums' terms come in between), and their nodes.
    std::vector<std::vector<Term>> sums;
    std::vector<Node*> sumNodes;
    // Where each constant of a small tree is among the run's values (one for each value).
    const auto SlotOf = [&](double constant) {
        const auto bits = std::bit_cast<std::uint64_t>(constant);
        for (std::size_t i = 0; i < tree->constants.size(); ++i)
            if (std::bit_cast<std::uint64_t>(tree->constants[i]) == bits) return i;
        tree->constants.push_back(constant);
        return tree->constants.size() - 1;
    };
    // Whether the constants of b o a as one tree fit among the run's values.
    const auto HasRoomFor = [&](const Value& b, const Value& a) {
        std::size_t room = kMostConstants - tree->constants.size();
        for (const Value* part : std::array<const Value*, 2>{&b, &a})
            for (int i = 0; i < part->LeafCount(); ++i)
                room -= (part->tree ? part->leaves[i] : part->where) == Operand::kConstant;
        return room <= kMostConstants;  // not wrapped around
    };
    const auto term = [&](Operand where, const Node* node, double constant, bool subtract) -> Term {
        if (where == Operand::kNode) return {node, subtract};
        Node leaf;
        leaf.evaluate = kLeafNodes[static_cast<int>(where)];
        leaf.bConstant = constant;
        tree->nodes.push_back(leaf);
        return {&tree->nodes.back(), subtract};
    };
    for (const JElem& element : postfix) {
        if (element.Kind == ekNumber) {
            stack.push_back({Operand::kConstant, element.Value});
            continue;
        }
        if (element.Kind == ekVariable) {
            stack.push_back({element.Index == 0 ? Operand::kX : Operand::kY});
            continue;
        }
        const words::Word& word = words::Of(element.Index);
        if (word.kind == words::Kind::kArithmetic) {
            if (stack.size() < 2) return nullptr;
            const Value a = stack.back();
            stack.pop_back();
            Value b = stack.back();
            stack.pop_back();
            const auto joined = Joined(b, a, word.arithmetic);
            if (joined && joined->first != TreeShape::kPair && HasRoomFor(b, a)) {
                // Three or four leaves: one node for the tree.
                Value value{Operand::kNode};
                value.tree = true;
                value.shape = joined->first;
                std::copy_n(joined->second.begin(), 3, value.operations);
                int count = 0;
                for (const Value* part : std::array<const Value*, 2>{&b, &a}) {
                    for (int i = 0; i < part->LeafCount(); ++i, ++count) {
                        value.leaves[count] = part->tree ? part->leaves[i] : part->where;
                        value.leafConstants[count] = part->tree ? part->leafConstants[i] : part->constant;
                    }
                }
                Node node;
                node.evaluate = TreeNodeFor(value.shape, value.operations);
                for (int i = 0; i < count; ++i) {
                    const Operand leaf = value.leaves[i];
                    node.tree.frameSlots[i] =
                        static_cast<std::uint8_t>(leaf == Operand::kX   ? 0
                                                  : leaf == Operand::kY ? 1
                                                                        : 2 + SlotOf(value.leafConstants[i]));
                }
                tree->nodes.push_back(node);
                value.node = &tree->nodes.back();
                value.depth = 1;
                stack.push_back(value);
                continue;
            }
            if (b.ofLeaf >= 0 && a.ofLeaf >= 0) {
                Node node;
                node.evaluate =
                    kArithmeticOfCallsNodes[static_cast<int>(word.arithmetic)][static_cast<int>(b.leaf) - 1]
                                           [static_cast<int>(a.leaf) - 1];
                node.bFunction = kOfLeaf[b.ofLeaf];
                node.aFunction = kOfLeaf[a.ofLeaf];
                node.bConstant = b.leafConstant;
                node.aConstant = a.leafConstant;
                add(node, 1);
                continue;
            }
            if (AddsOrSubtracts(word.arithmetic) && b.where == Operand::kNode &&
                (b.sum >= 0 || (b.arithmetic && AddsOrSubtracts(b.operation)))) {
                // A third term or more: the sum is one node.
                if (b.sum < 0) {
                    Node& first = *const_cast<Node*>(b.node);
                    b.sum = static_cast<int>(sums.size());
                    sums.push_back(
                        {term(b.b, first.b, first.bConstant, false),
                         term(b.a, first.a, first.aConstant, b.operation == Arithmetic::kSubtract)});
                    sumNodes.push_back(&first);
                    first.evaluate = SumNode;
                    b.arithmetic = b.tree = false;
                }
                sums[b.sum].push_back(
                    term(a.where, a.node, a.constant, word.arithmetic == Arithmetic::kSubtract));
                b.depth = std::max(b.depth, 1 + a.depth);
                stack.push_back(b);
                if (stack.back().depth > kDeepest) return nullptr;
                continue;
            }
            Node node;
            node.evaluate = kArithmeticNodes[static_cast<int>(word.arithmetic)][static_cast<int>(b.where)]
                                            [static_cast<int>(a.where)];
            node.b = b.node;
            node.a = a.node;
            node.bConstant = b.constant;
            node.aConstant = a.constant;
            Value& value = add(node, 1 + std::max(a.depth, b.depth));
            value.arithmetic = true;
            if (a.Leaf() && b.Leaf()) {
                value.tree = true;
                value.shape = TreeShape::kPair;
                value.operations[0] = word.arithmetic;
                value.leaves[0] = b.where;
                value.leaves[1] = a.where;
                value.leafConstants[0] = b.constant;
                value.leafConstants[1] = a.constant;
            }
            value.operation = word.arithmetic;
            value.b = b.where;
            value.a = a.where;
        } else if (Walked(word)) {
            if (stack.empty()) return nullptr;
            const Value c = stack.back();
            stack.pop_back();
            if (c.Pair() && c.node == &tree->nodes.back()) {
                // The pair's node, the last made, computes the word too.
                tree->nodes.back().evaluate =
                    kCallOfPairNodes[element.Index][static_cast<int>(c.operations[0])]
                                    [static_cast<int>(c.leaves[0]) - 1][static_cast<int>(c.leaves[1]) - 1];
                stack.push_back({Operand::kNode, 0.0, c.node, c.depth});
            } else {
                Node node;
                node.evaluate = kCallNodes[element.Index][static_cast<int>(c.where)];
                node.b = c.node;
                node.bConstant = c.constant;
                Value& value = add(node, 1 + c.depth);
                if (c.Leaf()) {
                    value.ofLeaf = element.Index;
                    value.leaf = c.where;
                    value.leafConstant = c.constant;
                }
            }
        } else {
            return nullptr;
        }
        if (stack.back().depth > kDeepest) return nullptr;
    }
    if (stack.size() != 1 || stack.back().where != Operand::kNode) return nullptr;
    tree->root = stack.back().node;
    std::size_t termCount = 0;
    for (const std::vector<Term>& terms : sums) termCount += terms.size();
    tree->terms.reserve(termCount);
    for (std::size_t i = 0; i < sums.size(); ++i) {
        sumNodes[i]->terms = tree->terms.data() + tree->terms.size();
        sumNodes[i]->count = sums[i].size();
        sumNodes[i]->evaluate = SumFor(sums[i]);
        tree->terms.insert(tree->terms.end(), sums[i].begin(), sums[i].end());
    }
    return tree;
}

void SetEnabled(bool enabled) { g_enabled.store(enabled, std::memory_order_relaxed); }

}  // namespace walk

// The expression and where its value goes are kept with x and y rather than across the root's
// call, which would take two registers saved on entry and restored on return. One entry for each
// count of constants, so that storing them is a fixed sequence.
template <std::size_t K>
bool ProgramRun::Walk(const JExpress& express, double& value, double x, double y) {
    walk::t_values[0] = x;
    walk::t_values[1] = y;
    const double* constants = express.m_walked->constants.data();
    for (std::size_t i = 0; i < K; ++i) walk::t_values[2 + i] = constants[i];
    walk::t_run = {&express, &value};
    const walk::Node* root = express.m_walkedRoot;
    const double result = root->evaluate(root);
    if (steps::Finite(result)) [[likely]] {
        *walk::t_run.value = result;
        return true;
    }
    return Stepwise(*walk::t_run.express, *walk::t_run.value, walk::t_values[0], walk::t_values[1]);
}

JExpress::Entry ProgramRun::WalkEntry(std::size_t constants) {
    static constexpr auto kEntries = []<std::size_t... K>(std::index_sequence<K...>) {
        return std::array<JExpress::Entry, sizeof...(K)>{Walk<K>...};
    }
    (std::make_index_sequence<walk::kMostConstants + 1>());
    return kEntries.at(constants);
}
