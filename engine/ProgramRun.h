// ProgramRun: how EvaluateExpression runs a compiled expression. Its entries (chosen per program
// when it is compiled: the machine code, one tree step as the whole program, or the steps with an
// inline stack or one sized to the program) and the install of a lowered program. Its inline and
// template members are here; the rest in Evaluate.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "engine/JExpress.h"
#include "engine/NativeCode.h"
#include "engine/Program.h"
#include "engine/TreeSteps.h"

/// Installs a lowered program in an expression, with the entry that runs it.
struct ProgramRun {
    /// The evaluator's entry for a lowered program.
    static JExpress::Entry EntryOf(const program::Lowered& lowered);
    /// Installs the program with what runs it: its machine code, or the evaluator's entry (with
    /// no owner).
    static void Install(JExpress& destination, program::Lowered&& lowered, native::Code&& run);

    /// The entry of a program that is one tree step (T from the evaluator's steps).
    template <class T, unsigned kCalls, class Operations = steps::SlotOperations>
    static bool WholeTree(const JExpress& express, double& value, double x, double y);

private:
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
    const double result = steps::Tree<T>::template Fast<typename steps::TreeLeaves<kCalls>::Whole, Operations>(
        {express.m_frameConstants.data(), express.m_program.data(), x, y}, fit);
    if (fit & steps::Finite(result)) [[likely]] {
        value = result;
        return true;
    }
    return Stepwise(express, value, x, y);
}
