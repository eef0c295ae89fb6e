// Lowering: a postfix list becomes the evaluator's program, with small trees of leaves fused into
// single steps. Evaluation order, and so every result, error and range report, stays that of the
// postfix list.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "engine/Program.h"
#include "engine/ProgramRun.h"
#include "engine/TreeForms.h"
#include "engine/TreeSteps.h"
#include "engine/Words.h"

namespace {

using namespace steps;

// The step of a word of one argument, from the table of words: its function, as a template
// argument; the grouping marks and rect have steps of their own.
template <std::size_t I>
constexpr Handler UnaryHandlerAt() {
    constexpr words::Word word = words::kWords[I];
    if constexpr (word.kind == words::Kind::kRect)
        return RectStep;
    else if constexpr (word.kind == words::Kind::kValue)
        return Unary<word.value>;
    else if constexpr (word.kind == words::Kind::kChecked)
        return UnaryOrFail<word.checked>;
    else
        return Discard;  // the grouping marks, and the binary words (never asked for)
}
template <std::size_t... I>
constexpr std::array<Handler, sizeof...(I)> UnaryHandlers(std::index_sequence<I...>) {
    return {UnaryHandlerAt<I>()...};
}
constexpr auto kUnaryHandlers = UnaryHandlers(std::make_index_sequence<JOperatorSet::kCount>());

Handler UnaryHandler(std::int32_t index) { return kUnaryHandlers.at(index); }

// The step of a word of one argument consumed at once by an arithmetic word below it, by that
// word's operation; null for the words that have none (the grouping marks, rect, the binary words).
template <std::size_t I>
constexpr std::array<Handler, kArithmeticCount> UnaryIntoBelowAt() {
    constexpr words::Word word = words::kWords[I];
    constexpr auto forEach = []<auto F>()->std::array<Handler, kArithmeticCount> {
        return {UnaryIntoBelow<F, Arithmetic::kAdd>, UnaryIntoBelow<F, Arithmetic::kSubtract>,
                UnaryIntoBelow<F, Arithmetic::kMultiply>, UnaryIntoBelow<F, Arithmetic::kDivide>};
    };
    if constexpr (word.kind == words::Kind::kValue)
        return forEach.template operator()<word.value>();
    else if constexpr (word.kind == words::Kind::kChecked)
        return forEach.template operator()<word.checked>();
    else
        return {};
}
template <std::size_t... I>
constexpr std::array<std::array<Handler, kArithmeticCount>, sizeof...(I)> UnaryIntoBelows(
    std::index_sequence<I...>) {
    return {UnaryIntoBelowAt<I>()...};
}
constexpr auto kUnaryIntoBelow = UnaryIntoBelows(std::make_index_sequence<JOperatorSet::kCount>());

bool IsArithmetic(std::int32_t index) { return words::Of(index).kind == words::Kind::kArithmetic; }

// The operation of an arithmetic word.
Arithmetic ArithmeticOf(std::int32_t index) { return words::Of(index).arithmetic; }

// Calls F with a leaf's source as a template argument.
template <class F>
Handler WithSource(Source source, F&& f) {
    switch (source) {
        case Source::kConstant: return f.template operator()<Source::kConstant>();
        case Source::kX: return f.template operator()<Source::kX>();
        case Source::kY: return f.template operator()<Source::kY>();
        default: return f.template operator()<Source::kStack>();
    }
}

template <class F, std::size_t... I>
Handler WithLeafFunctionCode(std::size_t code, F& f, std::index_sequence<I...>) {
    Handler handler = nullptr;
    (void)((code == I + 1 && (handler = f.template operator()<kLeafFunctions[I + 1]>(), true)) || ...);
    return handler;
}

// Calls F with the function (that cannot fail) of a word as a template argument; nullptr for
// another word. Such a function is fused with the x or y it is applied to.
template <class F>
Handler WithLeafFunction(std::int32_t index, F&& f) {
    return WithLeafFunctionCode(LeafFunctionCodeOf(index), f,
                                std::make_index_sequence<kLeafFunctionCount - 1>());
}

Handler UnaryOfLeafHandler(std::int32_t function, Source leaf) {
    return WithLeafFunction(function, [leaf]<double (*F)(double)>() {
        return leaf == Source::kX ? Handler{UnaryOfLeaf<F, Source::kX>} : Handler{UnaryOfLeaf<F, Source::kY>};
    });
}

Handler UnaryOfLeafIntoTopHandler(std::int32_t outer, std::int32_t function, Source leaf) {
    return WithArithmetic(ArithmeticOf(outer), [function, leaf]<Arithmetic O>() {
        return WithLeafFunction(function, [leaf]<double (*F)(double)>() {
            return leaf == Source::kX ? Handler{UnaryOfLeafIntoTop<O, F, Source::kX>}
                                      : Handler{UnaryOfLeafIntoTop<O, F, Source::kY>};
        });
    });
}

// The step of a word of two arguments, from the table of words, for where its right operand is.
template <std::size_t I>
Handler BinaryFor(Source a) {
    if constexpr (words::kWords[I].kind == words::Kind::kArithmetic)
        return WithSource(a,
                          []<Source A>() { return Handler{ArithmeticStep<words::kWords[I].arithmetic, A>}; });
    else
        return WithSource(a, []<Source A>() { return Handler{Binary<words::kWords[I].binary, A>}; });
}
template <std::size_t I>
constexpr Handler (*BinaryForAt())(Source) {
    if constexpr (words::kWords[I].arity == 2)
        return BinaryFor<I>;
    else
        return nullptr;
}
template <std::size_t... I>
constexpr std::array<Handler (*)(Source), sizeof...(I)> BinaryFors(std::index_sequence<I...>) {
    return {BinaryForAt<I>()...};
}
constexpr auto kBinaryFors = BinaryFors(std::make_index_sequence<JOperatorSet::kCount>());

Handler BinaryHandler(std::int32_t index, Source a) { return kBinaryFors.at(index)(a); }

// Both operands leaves, at most one of them a constant, under E, mod or pow.
template <std::size_t I>
Handler LeafBinaryFor(Source b, Source a) {
    return WithSource(b, [a]<Source B>() {
        return WithSource(a, []<Source A>() { return Handler{LeafBinary<words::kWords[I].binary, B, A>}; });
    });
}
template <std::size_t I>
constexpr Handler (*LeafBinaryForAt())(Source, Source) {
    if constexpr (words::kWords[I].kind == words::Kind::kBinary)
        return LeafBinaryFor<I>;
    else
        return nullptr;
}
template <std::size_t... I>
constexpr std::array<Handler (*)(Source, Source), sizeof...(I)> LeafBinaryFors(std::index_sequence<I...>) {
    return {LeafBinaryForAt<I>()...};
}
constexpr auto kLeafBinaryFors = LeafBinaryFors(std::make_index_sequence<JOperatorSet::kCount>());

Handler LeafBinaryHandler(std::int32_t index, Source b, Source a) { return kLeafBinaryFors.at(index)(b, a); }

using program::LeafCount;
using program::TreeForms;
using program::TreeShape;

Instruction Step(Handler handler, double operand = 0.0) {
    Instruction instruction;
    instruction.handler = handler;
    instruction.operand = operand;
    return instruction;
}

struct LeafValue {
    Source source;
    double constant;
    std::int32_t function = -1;  // the word applied to x or y, or -1
};

// A value not yet emitted: a leaf (perhaps a function of x or y), or a small tree of the four
// arithmetic words over leaves. It becomes a step when the next elements show what it feeds.
struct Deferred {
    bool isTree = false;
    TreeShape shape = TreeShape::kPair;
    std::int32_t ops[3] = {};    // the operations, in text order
    LeafValue leaves[4] = {};    // in text order
    std::uint8_t slots[4] = {};  // frame slots of the leaves (trees with frame leaves)

    int Leaves() const { return isTree ? LeafCount(shape) : 1; }
    // A bit for each leaf that is a function of x or y.
    unsigned Calls() const {
        unsigned calls = 0;
        for (int i = 0; i < Leaves(); ++i)
            if (leaves[i].function >= 0) calls |= 1u << i;
        return calls;
    }
    bool HasCalls() const { return Calls() != 0; }
    // Calls(), with kInPlaceCalls added where every function of a leaf is computed in place.
    unsigned CallsAndKind() const {
        for (int i = 0; i < Leaves(); ++i)
            if (leaves[i].function >= 0 && !ComputedInPlace(leaves[i].function)) return Calls();
        return HasCalls() ? Calls() | kInPlaceCalls : 0;
    }
    bool AllArithmetic() const {
        if (!isTree) return true;
        for (int i = 0; i < Leaves() - 1; ++i)
            if (!IsArithmetic(ops[i])) return false;
        return true;
    }
    // The step's slots: the leaves' frame slots, with the operations in their top bits.
    void Slots(Instruction& instruction) const {
        for (int i = 0; i < Leaves(); ++i) instruction.frameSlots[i] = slots[i];
        for (int i = 0; i < Leaves() - 1; ++i) SetOperation(instruction, i, ops[i]);
    }
    static void SetOperation(Instruction& instruction, int position, std::int32_t index) {
        instruction.frameSlots[position] =
            static_cast<std::uint8_t>((instruction.frameSlots[position] & kSlotMask) |
                                      (static_cast<unsigned>(ArithmeticOf(index)) << kOperationShift));
    }
    bool Is(TreeShape s) const { return isTree && shape == s; }
    // The operations as Arithmetic, in text order (the tree's are all arithmetic words).
    std::array<Arithmetic, 3> Operations() const {
        std::array<Arithmetic, 3> operations{};
        for (int i = 0; i < Leaves() - 1; ++i) operations[i] = ArithmeticOf(ops[i]);
        return operations;
    }
};

class Lowering {
public:
    explicit Lowering(program::Lowered& lowered)
        : m_code(lowered.code), m_constants(lowered.frameConstants) {}

    void PushLeaf(LeafValue leaf) {
        if (m_deferred.size() == kMostDeferred) EmitPush(TakeOldest());
        Deferred deferred;
        deferred.leaves[0] = leaf;
        m_deferred.push_back(deferred);
    }

    void Unary(std::int32_t index) {
        if (!m_deferred.empty()) {
            Deferred& last = m_deferred.back();
            if (!last.isTree && last.leaves[0].function < 0 && last.leaves[0].source != Source::kConstant &&
                LeafFunctionCodeOf(index) != 0) {
                last.leaves[0].function = index;
                return;
            }
        }
        FlushAll();
        Emit(Step(UnaryHandler(index)));
        m_lastUnary = index;
    }

    void Binary(std::int32_t index) {
        if (m_deferred.size() >= 2) {
            const Deferred& b = m_deferred[m_deferred.size() - 2];
            const Deferred& a = m_deferred.back();
            if (std::optional<Deferred> joined = Join(index, b, a)) {
                m_deferred.pop_back();
                m_deferred.back() = *joined;
                return;
            }
        }
        if (m_deferred.empty()) {
            // f(top) consumed at once: one step for both.
            if (m_lastUnary >= 0 && IsArithmetic(index)) {
                if (const Handler fused =
                        kUnaryIntoBelow.at(m_lastUnary)[static_cast<int>(ArithmeticOf(index))]) {
                    m_code.back().handler = fused;
                    m_lastUnary = -1;
                    return;
                }
            }
            Emit(Step(BinaryHandler(index, Source::kStack)));
            return;
        }
        const Deferred a = m_deferred.back();
        m_deferred.pop_back();
        FlushAll();
        EmitIntoTop(index, a);
    }

    void Finish(Handler last) {
        FlushAll();
        m_code.push_back(Step(last));
        if (last == End && m_code.size() == 2 && m_lastTree.push == m_code[0].handler)
            m_whole = m_lastTree.whole;
    }

    program::Entry Whole() const { return m_whole; }

private:
    // a o3 (b o2 (c o1 d)) has four deferred at once
    static constexpr std::size_t kMostDeferred = 4;

    // b o a as one deferred tree, or nothing when the shape or the frame does not allow it. Two
    // plain leaves join under any word; anything larger under the four arithmetic words only.
    std::optional<Deferred> Join(std::int32_t index, const Deferred& b, const Deferred& a) {
        Deferred joined;
        joined.isTree = true;
        if (!b.isTree && !a.isTree && !b.HasCalls() && !a.HasCalls()) {
            joined.shape = TreeShape::kPair;
            joined.ops[0] = index;
            joined.leaves[0] = b.leaves[0];
            joined.leaves[1] = a.leaves[0];
            return joined;
        }
        if (!IsArithmetic(index) || !b.AllArithmetic() || !a.AllArithmetic()) return std::nullopt;
        const auto join = [&](TreeShape shape, std::initializer_list<std::int32_t> ops) {
            joined.shape = shape;
            std::copy(ops.begin(), ops.end(), joined.ops);
            std::copy(b.leaves, b.leaves + b.Leaves(), joined.leaves);
            std::copy(a.leaves, a.leaves + a.Leaves(), joined.leaves + b.Leaves());
        };
        if (!b.isTree && !a.isTree)
            join(TreeShape::kPair, {index});
        else if (b.Is(TreeShape::kPair) && !a.isTree)
            join(TreeShape::kPairThenLeaf, {b.ops[0], index});
        else if (!b.isTree && a.Is(TreeShape::kPair))
            join(TreeShape::kLeafThenPair, {a.ops[0], index});
        else if (b.Is(TreeShape::kPair) && a.Is(TreeShape::kPair))
            join(TreeShape::kPairOfPairs, {b.ops[0], a.ops[0], index});
        else if (b.Is(TreeShape::kPairThenLeaf) && !a.isTree)
            join(TreeShape::kPairThenLeaves, {b.ops[0], b.ops[1], index});
        else if (!b.isTree && a.Is(TreeShape::kLeafThenPair))
            join(TreeShape::kLeavesThenPair, {a.ops[0], a.ops[1], index});
        else
            return std::nullopt;
        // Trees take calls in the first leaf or the first two only.
        if (const unsigned calls = joined.Calls(); calls != 0 && calls != 1 && calls != 3)
            return std::nullopt;
        if (!AssignSlots(joined)) return std::nullopt;
        return joined;
    }

    // Frame slots for the tree's leaves: x and y have theirs, constants share one per value.
    bool AssignSlots(Deferred& tree) {
        const std::size_t before = m_constants.size();
        for (int i = 0; i < tree.Leaves(); ++i) {
            const LeafValue& leaf = tree.leaves[i];
            if (leaf.source != Source::kConstant) {
                tree.slots[i] = leaf.source == Source::kX ? 0 : 1;
                continue;
            }
            const auto bits = std::bit_cast<std::uint64_t>(leaf.constant);
            const auto same = [bits](double c) { return std::bit_cast<std::uint64_t>(c) == bits; };
            auto found = std::find_if(m_constants.begin(), m_constants.end(), same);
            if (found == m_constants.end()) {
                if (m_constants.size() == program::kFrameConstants) {
                    m_constants.resize(before);  // this tree stays apart; its constants are not needed
                    return false;
                }
                m_constants.push_back(leaf.constant);
                found = m_constants.end() - 1;
            }
            tree.slots[i] = static_cast<std::uint8_t>(2 + (found - m_constants.begin()));
        }
        return true;
    }

    Deferred TakeOldest() {
        const Deferred oldest = m_deferred.front();
        m_deferred.erase(m_deferred.begin());
        return oldest;
    }
    void FlushAll() {
        while (!m_deferred.empty()) EmitPush(TakeOldest());
    }

    void EmitTree(const Deferred& tree) {
        const TreeForms forms = program::FormsFor(tree.shape, tree.CallsAndKind(), tree.Operations().data());
        Instruction instruction = Step(forms.push);
        tree.Slots(instruction);
        for (int i = 0; i < tree.Leaves(); ++i)
            instruction.frameSlots[4 + i] = LeafFunctionCodeOf(tree.leaves[i].function);
        Emit(instruction);
        m_lastTree = forms;
    }

    void EmitLeafPush(LeafValue leaf) {
        if (leaf.function >= 0)
            Emit(Step(UnaryOfLeafHandler(leaf.function, leaf.source)));
        else
            Emit(Step(WithSource(leaf.source, []<Source S>() { return Handler{Push<S>}; }), leaf.constant));
    }

    // Computes the deferred value onto the stack.
    void EmitPush(const Deferred& p) {
        if (!p.isTree) return EmitLeafPush(p.leaves[0]);
        if (p.shape != TreeShape::kPair || p.HasCalls()) return EmitTree(p);
        const LeafValue b = p.leaves[0], a = p.leaves[1];
        // The four arithmetic words as a tree step, where the frame has room for the constant.
        if (Deferred tree = p; IsArithmetic(p.ops[0]) && AssignSlots(tree)) return EmitTree(tree);
        if (IsArithmetic(p.ops[0]) || (b.source == Source::kConstant && a.source == Source::kConstant)) {
            EmitLeafPush(b);  // one step holds one constant
            Emit(Step(BinaryHandler(p.ops[0], a.source), a.constant));
        } else {
            const double constant = b.source == Source::kConstant ? b.constant : a.constant;
            Emit(Step(LeafBinaryHandler(p.ops[0], b.source, a.source), constant));
        }
    }

    // top = top o (the deferred value), as one step where one exists.
    void EmitIntoTop(std::int32_t index, const Deferred& a) {
        if (!a.isTree && a.leaves[0].function < 0) {
            Emit(Step(BinaryHandler(index, a.leaves[0].source), a.leaves[0].constant));
            return;
        }
        if (IsArithmetic(index) && !a.isTree) {
            Emit(Step(UnaryOfLeafIntoTopHandler(index, a.leaves[0].function, a.leaves[0].source)));
            return;
        }
        if (IsArithmetic(index) && a.AllArithmetic() && !a.HasCalls()) {
            // A plain pair has its leaves' frame slots given here, where it becomes a tree step.
            Deferred tree = a;
            if ((tree.Is(TreeShape::kPair) && AssignSlots(tree)) || a.Is(TreeShape::kPairThenLeaf) ||
                a.Is(TreeShape::kLeafThenPair) || a.Is(TreeShape::kPairOfPairs)) {
                Instruction instruction =
                    Step(program::IntoTopFor(tree.shape, tree.Operations().data(), ArithmeticOf(index)));
                tree.Slots(instruction);
                Deferred::SetOperation(instruction, kOuterOperation, index);
                Emit(instruction);
                return;
            }
        }
        EmitPush(a);
        Emit(Step(BinaryHandler(index, Source::kStack)));
    }

    void Emit(Instruction instruction) {
        m_lastUnary = -1;
        if (++m_sinceCheckpoint == kStepsPerLeg) {
            m_code.push_back(Step(Checkpoint));
            m_sinceCheckpoint = 1;
        }
        m_code.push_back(instruction);
    }

    std::vector<Instruction>& m_code;
    std::vector<double>& m_constants;
    std::vector<Deferred> m_deferred;
    std::size_t m_sinceCheckpoint = 0;
    TreeForms m_lastTree{};
    std::int32_t m_lastUnary = -1;  // the word of the last step emitted, where it is one of one argument
    program::Entry m_whole = nullptr;
};

}  // namespace

namespace program {

void Lower(const std::vector<JElem>& postfix, Lowered& lowered) {
    lowered.code.clear();
    lowered.code.reserve(postfix.size() + postfix.size() / kStepsPerLeg + 2);
    lowered.frameConstants.clear();
    lowered.whole = nullptr;
    Lowering lowering(lowered);
    std::size_t depth = 0;
    lowered.maxDepth = 0;
    for (const JElem& element : postfix) {
        if (element.Kind == ekNumber) {
            lowering.PushLeaf({Source::kConstant, element.Value});
        } else if (element.Kind == ekVariable) {
            lowering.PushLeaf({element.Index == 0 ? Source::kX : Source::kY, 0.0});
        } else {
            const int arity = words::Of(element.Index).arity;
            if (depth < static_cast<std::size_t>(arity)) {
                lowering.Finish(Fail);
                return;
            }
            if (arity == 1) {
                lowering.Unary(element.Index);
                if (element.Index == opOpen || element.Index == opClose) --depth;
            } else {
                lowering.Binary(element.Index);
                --depth;
            }
            continue;
        }
        lowered.maxDepth = std::max(lowered.maxDepth, ++depth);
    }
    lowering.Finish(depth == 1 ? End : Fail);
    lowered.whole = lowering.Whole();
}

}  // namespace program
