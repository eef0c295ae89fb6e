// EvaluateExpression's entries: each run stores x, y and the program's frame constants, then runs
// the steps over a value stack. And the hook told of the maths library's range errors.
#include <alloca.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/ProgramRun.h"
#include "engine/Walk.h"

namespace {

using RangeErrorReporter = std::function<void(std::string_view)>;

std::mutex g_reporterMutex;
std::shared_ptr<const RangeErrorReporter> g_reporter;

}  // namespace

void steps::ReportRangeError(std::string_view function) {
    std::shared_ptr<const RangeErrorReporter> reporter;
    {
        std::lock_guard lock(g_reporterMutex);
        reporter = g_reporter;
    }
    if (reporter && *reporter) (*reporter)(function);
}

void SetRangeErrorReporter(std::function<void(std::string_view)> reporter) {
    auto shared = std::make_shared<const RangeErrorReporter>(std::move(reporter));
    std::lock_guard lock(g_reporterMutex);
    g_reporter = std::move(shared);
}

namespace {

constexpr std::size_t kInlineStack = 256;
constexpr std::size_t kMachineStack = 8192;  // 64 KiB

// Runs from the first step to the end, through the checkpoints of a long program. A short
// program has none, and its run is one call.
template <bool kLong>
[[gnu::always_inline]] inline bool Run(const Instruction* program, double* stack, EvaluationFrame& frame,
                                       double& value) {
    stack[0] = 0.0;  // read back when grouping marks consume the only values
    StepResult result = program->handler(program, stack, &frame, 0.0);
    if constexpr (kLong) {
        while (result.status == steps::kContinue)
            result = frame.ip->handler(frame.ip, frame.sp, &frame, result.top);
    }
    if (result.status != steps::kDone) return false;
    value = result.top;
    return true;
}

}  // namespace

bool JExpress::NotCompiled(const JExpress&, double&, double, double) { return false; }

// The entries, one per count of frame constants (so that storing them is a fixed sequence), and one
// for programs whose stack outgrows the inline buffer (only very long texts).
template <std::size_t K, bool kLong>
bool ProgramRun::Inline(const JExpress& express, double& value, double x, double y) {
    EvaluationFrame frame;
    frame.values[0] = x;
    frame.values[1] = y;
    for (std::size_t i = 0; i < K; ++i) frame.values[2 + i] = express.m_frameConstants[i];
    double stack[kInlineStack];
    return Run<kLong>(express.m_program.data(), stack, frame, value);
}

// A stack deeper than the inline buffer is sized to the program on the machine stack (which the
// compiler probes page by page), so that evaluating allocates nothing; only a stack of more than
// kMachineStack values, which no typed text reaches, goes on the heap.
bool ProgramRun::Deep(const JExpress& express, double& value, double x, double y) {
    EvaluationFrame frame;
    FillFrame(frame, express, x, y);
    const std::size_t count = express.m_maxDepth + 1;
    if (count <= kMachineStack) {
        auto* stack = static_cast<double*>(alloca(count * sizeof(double)));
        return Run<true>(express.m_program.data(), stack, frame, value);
    }
    std::vector<double> stack(count);
    return Run<true>(express.m_program.data(), stack.data(), frame, value);
}

bool ProgramRun::Stepwise(const JExpress& express, double& value, double x, double y) {
    EvaluationFrame frame;
    FillFrame(frame, express, x, y);
    return Stepwise(express, value, frame);
}

// A short program step by step, from a frame its entry has filled.
bool ProgramRun::Stepwise(const JExpress& express, double& value, EvaluationFrame& frame) {
    double stack[kInlineStack];
    return Run<false>(express.m_program.data(), stack, frame, value);
}

template <bool kLong, std::size_t... K>
constexpr std::array<JExpress::Entry, sizeof...(K)> ProgramRun::InlineEntries(std::index_sequence<K...>) {
    return {Inline<K, kLong>...};
}

JExpress::Entry ProgramRun::EntryOf(const program::Lowered& lowered,
                                    std::shared_ptr<const walk::Tree>& walked) {
    constexpr auto kCounts = std::make_index_sequence<program::kFrameConstants + 1>();
    static constexpr auto kShort = InlineEntries<false>(kCounts), kLong = InlineEntries<true>(kCounts);
    const bool isLong = std::any_of(lowered.code.begin(), lowered.code.end(), [](const Instruction& step) {
        return step.handler == steps::Checkpoint;
    });
    // One slot more than the deepest stack, for the empty slot below the first value.
    if (lowered.maxDepth >= kInlineStack || isLong || lowered.whole) walked.reset();
    if (lowered.maxDepth >= kInlineStack) return Deep;
    if (lowered.whole) return lowered.whole;
    // Stepwise, where the nodes give way, runs a short program.
    if (walked) return WalkEntry(walked->constants.size());
    return (isLong ? kLong : kShort).at(lowered.frameConstants.size());
}

void ProgramRun::Install(JExpress& destination, program::Lowered&& lowered,
                         std::shared_ptr<const walk::Tree> walked, JExpress::Entry evaluator,
                         std::shared_ptr<MachineCode> machineCode) noexcept {
    destination.m_walkedRoot = walked ? walked->root : nullptr;
    destination.m_walked = std::move(walked);
    destination.m_entry.Store(machineCode ? FirstEvaluation : evaluator);
    destination.m_machineCode = std::move(machineCode);
    destination.m_evaluator = evaluator;
    destination.m_program = std::move(lowered.code);
    destination.m_frameConstants = std::move(lowered.frameConstants);
    destination.m_maxDepth = lowered.maxDepth;
}

// Most expressions a calculator compiles are evaluated once: only a second evaluation makes the
// routine, which costs several compiles of the program (and a system call to write it).
bool ProgramRun::FirstEvaluation(const JExpress& express, double& value, double x, double y) {
    express.m_entry.Store(MakeMachineCode);
    return express.m_evaluator(express, value, x, y);
}

bool ProgramRun::MakeMachineCode(const JExpress& express, double& value, double x, double y) {
    JExpress::Entry entry = express.m_evaluator;
    try {
        MachineCode& code = *express.m_machineCode;
        std::lock_guard lock(code.mutex);
        if (!code.tried) {
            code.tried = true;
            native::Code made = native::Compile(express.m_elements, express.m_evaluator);
            code.routine = made.entry;
            code.owner = std::move(made.owner);
        }
        if (code.routine) entry = code.routine;
    } catch (const std::exception&) {
        // No memory for the routine: the evaluator runs the program.
    }
    express.m_entry.Store(entry);
    return entry(express, value, x, y);
}
