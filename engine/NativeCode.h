// Machine code for the common case of a program: on x86-64 Linux, a postfix list of the four
// arithmetic words, negation, abs, sqrt and the functions that cannot fail or fail only outside
// their domain (sin, cos, tan, arctan, arccot, exp, ln, lg, SinH, CosH, TanH) over x, y and
// constants becomes one routine that computes the value without a check per operation, as the
// tree steps do. Internal to the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/JExpress.h"

namespace native {

/// A routine with the signature of an entry, and what keeps its code mapped (null when none was
/// made: the list has another word, is too deep or too long, or the machine has no such code).
struct Code {
    JExpress::Entry entry = nullptr;
    std::shared_ptr<const void> owner;
};

/// Whether Compile may make a routine for a postfix list: machine code is enabled and available
/// here, and the list has only the words it covers, no deeper than it allows. Allocates nothing.
bool MayCompile(const std::vector<JElem>& postfix);

/// The routine for a postfix list. Where every value it computes is finite (and so no operation
/// could have failed, raised an error or reported a range error), it stores the value and returns
/// true; otherwise it jumps to fallback with its own arguments, so that the evaluator runs the
/// program under the full rules from the start. Nothing it computed has had an effect as long as
/// every floating-point trap stays masked: while any is unmasked (the denormal trap included) it
/// makes no routine.
Code Compile(const std::vector<JElem>& postfix, JExpress::Entry fallback);

/// An assembled routine: its code and its pool (the two sign masks, then the constants).
struct Assembled {
    std::vector<std::uint8_t> code;
    std::vector<std::uint64_t> pool;
};

/// The routine Compile would write with the code at base and the pool at poolBase; no code where
/// it would make no routine. For the test of the generated instructions.
Assembled Assemble(const std::vector<JElem>& postfix, JExpress::Entry fallback, std::uint64_t base,
                   std::uint64_t poolBase);

/// Whether later compiles make machine code (initially: unless VEXTORIN_NO_NATIVE_CODE is set).
/// For benchmarks and tests that compare the two in one process.
void SetEnabled(bool enabled);

}  // namespace native
