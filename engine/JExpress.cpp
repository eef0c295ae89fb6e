// CompileExpression: scan, convert to postfix, lower to the evaluator's program.
#include "engine/JExpress.h"

#include "engine/NativeCode.h"
#include "engine/Program.h"
#include "engine/ProgramRun.h"
#include "engine/Walk.h"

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
    std::shared_ptr<const walk::Tree> walked = walk::Build(converter.Elements);
    const JExpress::Entry evaluator = ProgramRun::EntryOf(lowered, walked);
    auto machineCode = native::MayCompile(converter.Elements) ? std::make_shared<MachineCode>() : nullptr;
    destination.m_elements = std::move(converter.Elements);
    ProgramRun::Install(destination, std::move(lowered), std::move(walked), evaluator,
                        std::move(machineCode));
}
