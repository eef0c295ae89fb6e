// A compiled expression and the two entries of the engine: CompileExpression and EvaluateExpression.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/JExpressBuilder.h"

struct EvaluationFrame;
struct MachineCode;
namespace walk {
struct Node;
struct Tree;
}  // namespace walk

/// What a step of the evaluator's program hands back when the run stops: the top value and why it
/// stopped. Two registers, so that no step writes its state to memory on the way out.
struct StepResult {
    double top;
    std::intptr_t status;
};

/// One step of the evaluator's program, derived from the postfix list when it is compiled: the
/// routine that performs it (and passes control on to the next step) and its data: a constant, or
/// the frame slots of the leaves it reads.
struct Instruction {
    using Handler = StepResult (*)(const Instruction* ip, double* sp, EvaluationFrame* frame, double top);
    Handler handler = nullptr;
    union {
        double operand = 0.0;
        std::uint8_t frameSlots[8];
    };
};

/// A compiled expression: its elements in postfix order, plus the program the evaluator runs.
/// A plain value: copies are independent (they share the machine code made for the program).
class JExpress {
public:
    /// The postfix element list; empty until compiled.
    const std::vector<JElem>& Elements() const { return m_elements; }

    /// What runs the program; chosen when it is compiled, by what the run needs (stack, frame).
    using Entry = bool (*)(const JExpress& express, double& value, double x, double y);

private:
    friend void CompileExpression(JExpress& destination, std::string text);
    friend bool EvaluateExpression(const JExpress& express, double& value, double x, double y);
    friend struct ProgramRun;

    static bool NotCompiled(const JExpress& express, double& value, double x, double y);

    std::vector<JElem> m_elements;
    std::vector<Instruction> m_program;
    std::vector<double> m_frameConstants;  // copied into each run's frame after x and y
    std::size_t m_maxDepth = 0;
    // An entry one thread may swap while others call it: copied as its current value; moved from,
    // it is NotCompiled, as the program has gone with the move.
    struct AtomicEntry {
        std::atomic<Entry> entry{NotCompiled};
        AtomicEntry() = default;
        AtomicEntry(const AtomicEntry& other) : entry(other.Load()) {}
        AtomicEntry(AtomicEntry&& other) noexcept : entry(other.Load()) { other.Store(NotCompiled); }
        AtomicEntry& operator=(const AtomicEntry& other) {
            Store(other.Load());
            return *this;
        }
        AtomicEntry& operator=(AtomicEntry&& other) noexcept {
            if (this != &other) {
                Store(other.Load());
                other.Store(NotCompiled);
            }
            return *this;
        }
        Entry Load() const { return entry.load(std::memory_order_acquire); }
        void Store(Entry e) { entry.store(e, std::memory_order_release); }
    };

    // What EvaluateExpression calls: the evaluator's entry; or for a program machine code may
    // run, an entry that has the second evaluation make the routine, and then the routine.
    mutable AtomicEntry m_entry;
    Entry m_evaluator = NotCompiled;
    std::shared_ptr<MachineCode> m_machineCode;  // shared by copies; null when none may be made
    // The program as a tree of nodes, where it runs as one (shared by copies), and its root.
    std::shared_ptr<const walk::Tree> m_walked;
    const walk::Node* m_walkedRoot = nullptr;
};

/// Compiles text into destination, replacing its content. Throws NumberConversionError for a
/// number with two or more points, and FloatOverflowError for a number beyond the range of a
/// double (a literal of 400 digits); destination is then unchanged.
void CompileExpression(JExpress& destination, std::string text);

/// Evaluates with the given x and y: true with value stored, or false with value untouched.
/// Throws FloatOverflowError or FloatInvalidOperationError on an arithmetic error. The second
/// evaluation of a program the machine code covers makes its routine (once for the expression and
/// its copies, in that thread's floating-point environment); a calculation evaluated once never
/// pays for one. Thread-safe for concurrent evaluations of one expression.
inline bool EvaluateExpression(const JExpress& express, double& value, double x, double y) {
    return express.m_entry.Load()(express, value, x, y);
}

/// Installs the hook told of maths-library range errors ("exp", "pow", "sinh", "cosh"); the
/// evaluation goes on with an infinite value after it returns. An empty function removes it.
/// Thread-safe; the hook may be called from any thread that evaluates.
void SetRangeErrorReporter(std::function<void(std::string_view)> reporter);
