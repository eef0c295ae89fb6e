// CompileExpression: scan, convert to postfix, lower to the evaluator's program.
#include "engine/JExpress.h"

#include "engine/NativeCode.h"
#include "engine/Program.h"
#include "engine/ProgramRun.h"

void CompileExpression(JExpress& destination, std::string text) {
    std::vector<JElem> infix;
    {
        JCustomExpressBuilder_ML scanner;
        JExpressParser parser(&scanner);
        parser.ParseText(text);
        infix = std::move(scanner.Elements);
    }
    JPostfixExpressBuilder_ML converter;
    JExpressParser parser(&converter);
    parser.ParseElements(infix);

    // Build everything aside first so that a failure leaves the destination as it was.
    program::Lowered lowered;
    program::Lower(converter.Elements, lowered);
    const JExpress::Entry evaluator = ProgramRun::EntryOf(lowered);
    auto machineCode = native::MayCompile(converter.Elements) ? std::make_shared<MachineCode>() : nullptr;
    destination.m_elements = std::move(converter.Elements);
    ProgramRun::Install(destination, std::move(lowered), evaluator, std::move(machineCode));
}

JExpress::JExpress(const JExpress& other)
    : m_elements(other.m_elements),
      m_program(other.m_program),
      m_frameConstants(other.m_frameConstants),
      m_maxDepth(other.m_maxDepth),
      m_entry(other.m_entry.load(std::memory_order_acquire)),
      m_evaluator(other.m_evaluator),
      m_machineCode(other.m_machineCode) {}

JExpress::JExpress(JExpress&& other) noexcept
    : m_elements(std::move(other.m_elements)),
      m_program(std::move(other.m_program)),
      m_frameConstants(std::move(other.m_frameConstants)),
      m_maxDepth(other.m_maxDepth),
      m_entry(other.m_entry.load(std::memory_order_acquire)),
      m_evaluator(other.m_evaluator),
      m_machineCode(std::move(other.m_machineCode)) {
    other.m_entry.store(NotCompiled, std::memory_order_relaxed);
    other.m_evaluator = NotCompiled;
}

JExpress& JExpress::operator=(const JExpress& other) {
    if (this != &other) *this = JExpress(other);
    return *this;
}

JExpress& JExpress::operator=(JExpress&& other) noexcept {
    if (this == &other) return *this;
    m_elements = std::move(other.m_elements);
    m_program = std::move(other.m_program);
    m_frameConstants = std::move(other.m_frameConstants);
    m_maxDepth = other.m_maxDepth;
    m_entry.store(other.m_entry.load(std::memory_order_acquire), std::memory_order_release);
    m_evaluator = other.m_evaluator;
    m_machineCode = std::move(other.m_machineCode);
    other.m_entry.store(NotCompiled, std::memory_order_relaxed);
    other.m_evaluator = NotCompiled;
    return *this;
}
