// ProgramRun: how EvaluateExpression runs a compiled expression. Its entries (chosen per program
// when it is compiled: the machine code, one tree step as the whole program, or the steps with an
// inline stack or one sized to the program) and the install of a lowered program. Its inline and
// template members are here; the rest in Evaluate.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>

#include "engine/JExpress.h"
#include "engine/NativeCode.h"
#include "engine/Program.h"
#include "engine/TreeSteps.h"

/// The machine code of an expression's program, made at its second evaluation and shared by its
/// copies.
struct MachineCode {
    std::mutex mutex;
    bool tried = false;
    JExpress::Entry routine = nullptr;  // null when none could be made
    std::shared_ptr<const void> owner;
};

/// Installs a lowered program in an expression, with the entry that runs it.
struct ProgramRun {
    /// The evaluator's entry for a lowered program, and for its walked tree where there is one
    /// (which it resets where the steps run the program).
    static JExpress::Entry EntryOf(const program::Lowered& lowered,
                                   std::shared_ptr<const walk::Tree>& walked);
    /// Installs the program (and its walked tree, or null) with the evaluator's entry; where the
    /// machine code may run it, it is made at the second evaluation.
    static void Install(JExpress& destination, program::Lowered&& lowered,
                        std::shared_ptr<const walk::Tree> walked, JExpress::Entry evaluator,
                        std::shared_ptr<MachineCode> machineCode) noexcept;

    /// The entry of a program that is one tree step (T from the evaluator's steps).
    template <class T, unsigned kCalls, class Operations = steps::SlotOperations>
    static bool WholeTree(const JExpress& express, double& value, double x, double y);

private:
    /// A program run as its walked tree, whose small trees have K constants; where the root is not
    /// finite, the steps run it.
    template <std::size_t K>
    static bool Walk(const JExpress& express, double& value, double x, double y);
    /// The entry of a walked tree with that many constants.
    static JExpress::Entry WalkEntry(std::size_t constants);
    /// The first evaluation of a program machine code may run: by the evaluator, and the next one
    /// makes the routine.
    static bool FirstEvaluation(const JExpress& express, double& value, double x, double y);
    static bool MakeMachineCode(const JExpress& express, double& value, double x, double y);

    /// Stores x, y and the program's frame constants, however many.
    static void FillFrame(EvaluationFrame& frame, const JExpress& express, double x, double y);
    static bool Stepwise(const JExpress& express, double& value, EvaluationFrame& frame);
    /// Runs a short program step by step with a frame of its own.
    [[gnu::noinline]] static bool Stepwise(const JExpress& express, double& value, double x, double y);
    template <std::size_t K, bool kLong>
    static bool Inline(const JExpress& express, double& value, double x, double y);
    static bool Deep(const JExpress& express, double& value, double x, double y);
    template <bool kLong, std::size_t... K>
    static constexpr std::array<JExpress::Entry, sizeof...(K)> InlineEntries(std::index_sequence<K...>);
};

inline void ProgramRun::FillFrame(EvaluationFrame& frame, const JExpress& express, double x, double y) {
    frame.values[0] = x;
    frame.values[1] = y;
    steps::CopyConstants(frame.values + 2, express.m_frameConstants.data(), express.m_frameConstants.size());
}

// A program that is one tree step: its value straight from x, y and the program's constants,
// without a step call or a frame. Where the fast path does not hold, the program runs step by
// step under the full rules.
template <class T, unsigned kCalls, class Operations>
bool ProgramRun::WholeTree(const JExpress& express, double& value, double x, double y) {
    bool fit = true;
    const double result =
        steps::Tree<T>::template Fast<typename steps::TreeLeaves<kCalls>::Whole, Operations>(
            {express.m_frameConstants.data(), express.m_program.data(), x, y}, fit);
    if (fit & steps::Finite(result)) [[likely]] {
        value = result;
        return true;
    }
    return Stepwise(express, value, x, y);
}
