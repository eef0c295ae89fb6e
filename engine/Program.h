// The evaluator's program: postfix elements lowered to instructions once, when compiled.
#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/JExpress.h"
#include "engine/NativeCode.h"

namespace program {

/// Frame slots a program may give its constants, after the two of x and y.
inline constexpr std::size_t kFrameConstants = 14;

/// How EvaluateExpression runs a program.
using Entry = JExpress::Entry;

/// A lowered program: its steps, the constants its tree steps read from the frame, the deepest
/// stack it reaches, and an entry of its own when the whole program is one fused step.
struct Lowered {
    std::vector<Instruction> code;
    std::vector<double> frameConstants;
    std::size_t maxDepth = 0;
    Entry whole = nullptr;
};

/// Lowers a postfix list. The stack depth before each element is fixed by the list alone, so an
/// operator short of operands and a final depth other than one become a failing step where they
/// occur.
void Lower(const std::vector<JElem>& postfix, Lowered& lowered);

}  // namespace program

/// Installs a lowered program in an expression, with the entry that runs it.
struct ProgramRun {
    /// The evaluator's entry for a lowered program.
    static JExpress::Entry EntryOf(const program::Lowered& lowered);
    /// Installs the program with what runs it: its machine code, or the evaluator's entry (with
    /// no owner).
    static void Install(JExpress& destination, program::Lowered&& lowered, native::Code&& run);

    /// The entry of a program that is one tree step (T from the evaluator's steps).
    template <class T, unsigned kCalls>
    static bool WholeTree(const JExpress& express, double& value, double x, double y);

private:
    /// Stores x, y and the program's frame constants, however many.
    static void FillFrame(EvaluationFrame& frame, const JExpress& express, double x, double y);
    static bool Stepwise(const JExpress& express, double& value, EvaluationFrame& frame);
    template <std::size_t K, bool kLong>
    static bool Inline(const JExpress& express, double& value, double x, double y);
    static bool Deep(const JExpress& express, double& value, double x, double y);
    template <bool kLong, std::size_t... K>
    static constexpr std::array<JExpress::Entry, sizeof...(K)> InlineEntries(std::index_sequence<K...>);
};
