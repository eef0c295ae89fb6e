// Lowering: a postfix list becomes the evaluator's program, with small trees of leaves fused into
// single steps. Evaluation order, and so every result, error and range report, stays that of the
// postfix list.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/Program.h"
#include "engine/Steps.h"

namespace {

using namespace steps;

Handler UnaryHandler(std::int32_t index) {
    switch (index) {
        case opNegate: return Unary<NegateValue>;
        case opSin: return Unary<Sine>;
        case opCos: return Unary<Cosine>;
        case opTan: return Unary<Tangent>;
        case opCot: return UnaryOrFail<CotValue>;
        case opArcSin: return UnaryOrFail<ArcSinValue>;
        case opArcCos: return UnaryOrFail<ArcCosValue>;
        case opArcTan: return Unary<ArcTanValue>;
        case opArcCot: return Unary<ArcCotValue>;
        case opSec: return UnaryOrFail<SecValue>;
        case opCsc: return UnaryOrFail<CscValue>;
        case opExp: return Unary<ExpValue>;
        case opAbs: return Unary<AbsValue>;
        case opSinH: return Unary<SinHValue>;
        case opCosH: return Unary<CosHValue>;
        case opTanH: return Unary<TanHValue>;
        case opFactorial: return UnaryOrFail<Factorial>;
        case opLn: return UnaryOrFail<Ln>;
        case opLg: return UnaryOrFail<Lg>;
        case opSqrt: return UnaryOrFail<Sqrt>;
        case opRect: return RectStep;
        case opSa: return UnaryOrFail<Sa>;
        default: return Discard;  // the grouping marks
    }
}

bool IsArithmetic(std::int32_t index) {
    return index == opAdd || index == opSubtract || index == opMultiply || index == opDivide;
}

// Calls F with the checked function of an arithmetic word as a template argument.
template <class F>
Handler WithArithmetic(std::int32_t index, F&& f) {
    switch (index) {
        case opAdd: return f.template operator()<Add>();
        case opSubtract: return f.template operator()<Subtract>();
        case opMultiply: return f.template operator()<Multiply>();
        case opDivide: return f.template operator()<Divide>();
        default: return nullptr;
    }
}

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

// The functions that cannot fail, fused with the x or y they are applied to.
template <class F>
Handler WithLeafFunction(std::int32_t index, F&& f) {
    switch (index) {
        case opSin: return f.template operator()<Sine>();
        case opCos: return f.template operator()<Cosine>();
        case opTan: return f.template operator()<Tangent>();
        case opExp: return f.template operator()<ExpValue>();
        case opAbs: return f.template operator()<AbsValue>();
        case opNegate: return f.template operator()<NegateValue>();
        default: return nullptr;
    }
}

bool IsLeafFunction(std::int32_t index) {
    return WithLeafFunction(index, []<double (*)(double)>() -> Handler { return End; }) != nullptr;
}

Handler UnaryOfLeafHandler(std::int32_t function, Source leaf) {
    return WithLeafFunction(function, [leaf]<double (*F)(double)>() {
        return leaf == Source::kX ? Handler{UnaryOfLeaf<F, Source::kX>} : Handler{UnaryOfLeaf<F, Source::kY>};
    });
}

Handler UnaryOfLeafIntoTopHandler(std::int32_t outer, std::int32_t function, Source leaf) {
    return WithArithmetic(outer, [function, leaf]<BinaryFunction O>() {
        return WithLeafFunction(function, [leaf]<double (*F)(double)>() {
            return leaf == Source::kX ? Handler{UnaryOfLeafIntoTop<O, F, Source::kX>}
                                      : Handler{UnaryOfLeafIntoTop<O, F, Source::kY>};
        });
    });
}

template <BinaryFunction F>
Handler BinaryFor(Source a) {
    return WithSource(a, []<Source A>() { return Handler{Binary<F, A>}; });
}

Handler BinaryHandler(std::int32_t index, Source a) {
    switch (index) {
        case opExponent: return BinaryFor<Exponent>(a);
        case opMod: return BinaryFor<Mod>(a);
        case opPow: return BinaryFor<Pow>(a);
        case opMultiply: return BinaryFor<Multiply>(a);
        case opDivide: return BinaryFor<Divide>(a);
        case opAdd: return BinaryFor<Add>(a);
        default: return BinaryFor<Subtract>(a);
    }
}

// Both operands leaves, at most one of them a constant.
Handler LeafBinaryHandler(std::int32_t index, Source b, Source a) {
    const auto pair = [b, a]<BinaryFunction F>() {
        return WithSource(b, [a]<Source B>() {
            return WithSource(a, []<Source A>() { return Handler{LeafBinary<F, B, A>}; });
        });
    };
    switch (index) {
        case opExponent: return pair.operator()<Exponent>();
        case opMod: return pair.operator()<Mod>();
        case opPow: return pair.operator()<Pow>();
        default: return WithArithmetic(index, pair);
    }
}

Handler LeafIntoTopHandler(std::int32_t outer, std::int32_t inner, Source b, Source a) {
    return WithArithmetic(outer, [inner, b, a]<BinaryFunction O>() {
        return WithArithmetic(inner, [b, a]<BinaryFunction I>() {
            return WithSource(b, [a]<Source B>() {
                return WithSource(a, []<Source A>() { return Handler{LeafIntoTop<O, I, B, A>}; });
            });
        });
    });
}

// The tree steps, one table per shape, indexed by the operations' arithmetic in text order.
constexpr Arithmetic ArithmeticOf(std::int32_t index) {
    return index == opAdd        ? Arithmetic::kAdd
           : index == opSubtract ? Arithmetic::kSubtract
           : index == opMultiply ? Arithmetic::kMultiply
                                 : Arithmetic::kDivide;
}
constexpr Arithmetic At(std::size_t code, int position) {
    return static_cast<Arithmetic>((code >> (2 * position)) & 3);
}

// A tree pushed by a step of its own, or making up the whole program.
struct TreeForms {
    Handler push;
    program::Entry whole;
};
template <class T>
constexpr TreeForms kTreeForms{TreePush<T>, ProgramRun::WholeTree<T>};

template <std::size_t... I>
constexpr auto PairThenLeafSteps(std::index_sequence<I...>) {
    return std::array<TreeForms, sizeof...(I)>{kTreeForms<PairThenLeaf<At(I, 0), At(I, 1)>>...};
}
template <std::size_t... I>
constexpr auto LeafThenPairSteps(std::index_sequence<I...>) {
    return std::array<TreeForms, sizeof...(I)>{kTreeForms<LeafThenPair<At(I, 0), At(I, 1)>>...};
}
template <std::size_t... I>
constexpr auto PairOfPairsSteps(std::index_sequence<I...>) {
    return std::array<TreeForms, sizeof...(I)>{kTreeForms<PairOfPairs<At(I, 0), At(I, 1), At(I, 2)>>...};
}
template <std::size_t... I>
constexpr auto PairThenLeafIntoTopSteps(std::index_sequence<I...>) {
    return std::array<Handler, sizeof...(I)>{TreeIntoTop<At(I, 2), PairThenLeaf<At(I, 0), At(I, 1)>>...};
}
template <std::size_t... I>
constexpr auto LeafThenPairIntoTopSteps(std::index_sequence<I...>) {
    return std::array<Handler, sizeof...(I)>{TreeIntoTop<At(I, 2), LeafThenPair<At(I, 0), At(I, 1)>>...};
}

constexpr auto kPairThenLeafSteps = PairThenLeafSteps(std::make_index_sequence<16>());
constexpr auto kLeafThenPairSteps = LeafThenPairSteps(std::make_index_sequence<16>());
constexpr auto kPairOfPairsSteps = PairOfPairsSteps(std::make_index_sequence<64>());
constexpr auto kPairThenLeafIntoTopSteps = PairThenLeafIntoTopSteps(std::make_index_sequence<64>());
constexpr auto kLeafThenPairIntoTopSteps = LeafThenPairIntoTopSteps(std::make_index_sequence<64>());

Handler FunctionPairHandler(std::int32_t index, std::int32_t first, std::int32_t second) {
    return WithArithmetic(index, [first, second]<BinaryFunction O>() {
        return WithLeafFunction(first, [second]<double (*F)(double)>() {
            return WithLeafFunction(second, []<double (*G)(double)>() { return Handler{FunctionPair<O, F, G>}; });
        });
    });
}

Instruction Step(Handler handler, double operand = 0.0) {
    Instruction instruction;
    instruction.handler = handler;
    instruction.operand = operand;
    return instruction;
}

struct LeafValue {
    Source source;
    double constant;
};

// A value not yet emitted: a leaf, a function of x or y, or a small tree of the four arithmetic
// words over leaves. It becomes a step when the next elements show what it feeds.
struct Pending {
    enum class Shape { kLeaf, kFunctionOfLeaf, kFunctionPair, kPair, kPairThenLeaf, kLeafThenPair, kPairOfPairs };
    Shape shape;
    std::int32_t functions[2] = {};  // kFunctionOfLeaf, kFunctionPair
    std::int32_t ops[3] = {};    // the operations, in text order
    LeafValue leaves[4] = {};    // in text order
    std::uint8_t slots[4] = {};  // frame slots of the leaves (trees of three or four leaves)

    int LeafCount() const {
        switch (shape) {
            case Shape::kLeaf:
            case Shape::kFunctionOfLeaf: return 1;
            case Shape::kPair:
            case Shape::kFunctionPair: return 2;
            case Shape::kPairOfPairs: return 4;
            default: return 3;
        }
    }
    std::size_t OpsCode() const {
        std::size_t code = 0;
        for (int i = 0; i < 3; ++i) code |= static_cast<std::size_t>(ArithmeticOf(ops[i])) << (2 * i);
        return code;
    }
};

class Lowering {
public:
    explicit Lowering(program::Lowered& lowered) : m_code(lowered.code), m_constants(lowered.frameConstants) {}

    void PushLeaf(LeafValue leaf) {
        if (m_pending.size() == kMostPending) EmitPush(TakeOldest());
        Pending pending{Pending::Shape::kLeaf};
        pending.leaves[0] = leaf;
        m_pending.push_back(pending);
    }

    void Unary(std::int32_t index) {
        if (!m_pending.empty() && m_pending.back().shape == Pending::Shape::kLeaf &&
            m_pending.back().leaves[0].source != Source::kConstant && IsLeafFunction(index)) {
            m_pending.back().shape = Pending::Shape::kFunctionOfLeaf;
            m_pending.back().functions[0] = index;
            return;
        }
        FlushAll();
        Emit(Step(UnaryHandler(index)));
    }

    void Binary(std::int32_t index) {
        if (m_pending.size() >= 2) {
            const Pending& b = m_pending[m_pending.size() - 2];
            const Pending& a = m_pending.back();
            if (std::optional<Pending> joined = Join(index, b, a)) {
                m_pending.pop_back();
                m_pending.back() = *joined;
                return;
            }
        }
        if (m_pending.empty()) {
            Emit(Step(BinaryHandler(index, Source::kStack)));
            return;
        }
        const Pending a = m_pending.back();
        m_pending.pop_back();
        FlushAll();
        EmitIntoTop(index, a);
    }

    void Finish(Handler last) {
        FlushAll();
        m_code.push_back(Step(last));
        if (last == End && m_code.size() == 2 && m_lastTree.push == m_code[0].handler) m_whole = m_lastTree.whole;
    }

    program::Entry Whole() const { return m_whole; }

private:
    static constexpr std::size_t kMostPending = 3;  // (a o b) o (c o d) has three pending at once

    // b o a as one pending tree, or nothing when the shape or the frame does not allow it.
    // Pairs of leaves join under any word; larger trees under the four arithmetic words only.
    std::optional<Pending> Join(std::int32_t index, const Pending& b, const Pending& a) {
        using Shape = Pending::Shape;
        Pending joined{};
        if (b.shape == Shape::kLeaf && a.shape == Shape::kLeaf) {
            joined.shape = Shape::kPair;
            joined.ops[0] = index;
            joined.leaves[0] = b.leaves[0];
            joined.leaves[1] = a.leaves[0];
            return joined;
        }
        if (b.shape == Shape::kFunctionOfLeaf && a.shape == Shape::kFunctionOfLeaf && IsArithmetic(index)) {
            joined = {Shape::kFunctionPair, {b.functions[0], a.functions[0]}, {index}, {b.leaves[0], a.leaves[0]}};
            return AssignSlots(joined) ? std::optional(joined) : std::nullopt;
        }
        if (!IsArithmetic(index) || (b.shape == Shape::kPair && !IsArithmetic(b.ops[0])) ||
            (a.shape == Shape::kPair && !IsArithmetic(a.ops[0])))
            return std::nullopt;
        if (b.shape == Shape::kPair && a.shape == Shape::kLeaf) {
            joined = {Shape::kPairThenLeaf, {}, {b.ops[0], index}, {b.leaves[0], b.leaves[1], a.leaves[0]}};
        } else if (b.shape == Shape::kLeaf && a.shape == Shape::kPair) {
            joined = {Shape::kLeafThenPair, {}, {a.ops[0], index}, {b.leaves[0], a.leaves[0], a.leaves[1]}};
        } else if (b.shape == Shape::kPair && a.shape == Shape::kPair) {
            joined = {Shape::kPairOfPairs,
                      {},
                      {b.ops[0], a.ops[0], index},
                      {b.leaves[0], b.leaves[1], a.leaves[0], a.leaves[1]}};
        } else {
            return std::nullopt;
        }
        if (!AssignSlots(joined)) return std::nullopt;
        return joined;
    }

    // Frame slots for the tree's leaves: x and y have theirs, constants share one per value.
    bool AssignSlots(Pending& tree) {
        const std::size_t before = m_constants.size();
        for (int i = 0; i < tree.LeafCount(); ++i) {
            const LeafValue& leaf = tree.leaves[i];
            if (leaf.source != Source::kConstant) {
                tree.slots[i] = leaf.source == Source::kX ? 0 : 1;
                continue;
            }
            const auto bits = std::bit_cast<std::uint64_t>(leaf.constant);
            const auto found = std::find_if(m_constants.begin(), m_constants.end(),
                                            [bits](double c) { return std::bit_cast<std::uint64_t>(c) == bits; });
            if (found == m_constants.end() && m_constants.size() == program::kFrameConstants) {
                m_constants.resize(before);  // this tree stays apart; its constants are not needed
                return false;
            }
            if (found == m_constants.end()) m_constants.push_back(leaf.constant);
            const auto slot = std::find_if(m_constants.begin(), m_constants.end(),
                                           [bits](double c) { return std::bit_cast<std::uint64_t>(c) == bits; });
            tree.slots[i] = static_cast<std::uint8_t>(2 + (slot - m_constants.begin()));
        }
        return true;
    }

    Pending TakeOldest() {
        const Pending oldest = m_pending.front();
        m_pending.erase(m_pending.begin());
        return oldest;
    }
    void FlushAll() {
        while (!m_pending.empty()) EmitPush(TakeOldest());
    }

    static Instruction WithSlots(Handler handler, const Pending& tree) {
        Instruction instruction = Step(handler);
        for (int i = 0; i < tree.LeafCount(); ++i) instruction.slots[i] = tree.slots[i];
        return instruction;
    }

    void EmitTree(TreeForms forms, const Pending& tree) {
        Emit(WithSlots(forms.push, tree));
        m_lastTree = forms;
    }

    void EmitLeafPush(LeafValue leaf) {
        Emit(Step(WithSource(leaf.source, []<Source S>() { return Handler{Push<S>}; }), leaf.constant));
    }

    // Computes the pending value onto the stack.
    void EmitPush(const Pending& p) {
        using Shape = Pending::Shape;
        switch (p.shape) {
            case Shape::kLeaf: EmitLeafPush(p.leaves[0]); return;
            case Shape::kFunctionOfLeaf: Emit(Step(UnaryOfLeafHandler(p.functions[0], p.leaves[0].source))); return;
            case Shape::kFunctionPair:
                Emit(WithSlots(FunctionPairHandler(p.ops[0], p.functions[0], p.functions[1]), p));
                return;
            case Shape::kPair: {
                const LeafValue b = p.leaves[0], a = p.leaves[1];
                if (b.source == Source::kConstant && a.source == Source::kConstant) {
                    EmitLeafPush(b);  // one step holds one constant
                    Emit(Step(BinaryHandler(p.ops[0], Source::kConstant), a.constant));
                } else {
                    const double constant = b.source == Source::kConstant ? b.constant : a.constant;
                    Emit(Step(LeafBinaryHandler(p.ops[0], b.source, a.source), constant));
                }
                return;
            }
            case Shape::kPairThenLeaf: EmitTree(kPairThenLeafSteps[p.OpsCode() & 15], p); return;
            case Shape::kLeafThenPair: EmitTree(kLeafThenPairSteps[p.OpsCode() & 15], p); return;
            case Shape::kPairOfPairs: EmitTree(kPairOfPairsSteps[p.OpsCode()], p); return;
        }
    }

    // top = top o (the pending value), as one step where one exists.
    void EmitIntoTop(std::int32_t index, const Pending& a) {
        using Shape = Pending::Shape;
        if (a.shape == Shape::kLeaf) {
            Emit(Step(BinaryHandler(index, a.leaves[0].source), a.leaves[0].constant));
            return;
        }
        if (IsArithmetic(index)) {
            const std::size_t outer = static_cast<std::size_t>(ArithmeticOf(index)) << 4;
            switch (a.shape) {
                case Shape::kFunctionOfLeaf:
                    Emit(Step(UnaryOfLeafIntoTopHandler(index, a.functions[0], a.leaves[0].source)));
                    return;
                case Shape::kPair:
                    if (IsArithmetic(a.ops[0]) && (a.leaves[0].source != Source::kConstant ||
                                                   a.leaves[1].source != Source::kConstant)) {
                        const double constant = a.leaves[0].source == Source::kConstant ? a.leaves[0].constant
                                                                                        : a.leaves[1].constant;
                        Emit(Step(LeafIntoTopHandler(index, a.ops[0], a.leaves[0].source, a.leaves[1].source),
                              constant));
                        return;
                    }
                    break;
                case Shape::kPairThenLeaf:
                    Emit(WithSlots(kPairThenLeafIntoTopSteps[outer | (a.OpsCode() & 15)], a));
                    return;
                case Shape::kLeafThenPair:
                    Emit(WithSlots(kLeafThenPairIntoTopSteps[outer | (a.OpsCode() & 15)], a));
                    return;
                default: break;
            }
        }
        EmitPush(a);
        Emit(Step(BinaryHandler(index, Source::kStack)));
    }

    void Emit(Instruction instruction) {
        if (++m_sinceCheckpoint == kStepsPerLeg) {
            m_code.push_back(Step(Checkpoint));
            m_sinceCheckpoint = 1;
        }
        m_code.push_back(instruction);
    }

    std::vector<Instruction>& m_code;
    std::vector<double>& m_constants;
    std::vector<Pending> m_pending;
    std::size_t m_sinceCheckpoint = 0;
    TreeForms m_lastTree{};
    program::Entry m_whole = nullptr;
};

}  // namespace

namespace program {

void Lower(const std::vector<JElem>& postfix, Lowered& lowered) {
    const auto& arities = GetOperatorSet()->GetArities();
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
            const int arity = arities.at(element.Index);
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
