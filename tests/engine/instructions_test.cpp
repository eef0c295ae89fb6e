// The machine code's instructions: the routines of a table of formulas, which between them use
// every instruction form the generator has (registers xmm8 to xmm15, frame and pool operands,
// calls and jumps both within 2 GiB and beyond, conditional jumps), are disassembled by objdump
// and compared with what each should be.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

#if defined(__x86_64__) && defined(__linux__)
#include <unistd.h>

#include "engine/NativeCode.h"

namespace {

using Address = std::uint64_t;

Address AddressOf(double (*function)(double)) { return reinterpret_cast<Address>(function); }

// Names for the addresses a routine may call or jump to.
std::map<Address, std::string> Names(Address fallback) {
    return {{fallback, "fallback"},        {AddressOf(::sin), "sin"},   {AddressOf(::cos), "cos"},
            {AddressOf(::tan), "tan"},     {AddressOf(::exp), "exp"},   {AddressOf(::log), "log"},
            {AddressOf(::log10), "log10"}, {AddressOf(::sinh), "sinh"}, {AddressOf(::cosh), "cosh"},
            {AddressOf(::tanh), "tanh"},   {AddressOf(::atan), "atan"}};
}

std::string Hex(Address a) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(a));
    return buffer;
}

// The routine's instructions as objdump reads them, one a line, with addresses named: pool
// operands by their content ("[abs]", "[sign]" or the constant), the path to the fallback (what
// follows the last ret) as "out", other branch targets within the routine by their offset, and
// others by the names given.
std::string Disassemble(const native::Assembled& routine, Address base, Address poolBase,
                        const std::map<Address, std::string>& names) {
    char path[] = "/tmp/vextorin-routine-XXXXXX";
    const int file = mkstemp(path);
    EXPECT_GE(file, 0);
    EXPECT_EQ(write(file, routine.code.data(), routine.code.size()),
              static_cast<ssize_t>(routine.code.size()));
    close(file);
    const std::string command =
        "objdump -D -b binary -m i386:x86-64 -M intel --no-show-raw-insn --adjust-vma=0x" + Hex(base) + " " +
        path + " 2>&1";
    std::string listing;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) listing += buffer;
        pclose(pipe);
    }
    std::remove(path);

    static const std::regex line(R"(^\s*([0-9a-f]+):\s+(.*\S)\s*$)");
    std::vector<std::pair<Address, std::string>> instructions;
    {
        std::istringstream in(listing);
        bool started = false;
        for (std::string text; std::getline(in, text);) {
            if (text.find(">:") != std::string::npos) started = true;
            std::smatch m;
            if (started && std::regex_match(text, m, line))
                instructions.emplace_back(std::stoull(m[1].str(), nullptr, 16),
                                          std::regex_replace(m[2].str(), std::regex(R"(\s+)"), " "));
        }
    }
    Address out = 0;
    for (std::size_t i = 0; i + 1 < instructions.size(); ++i)
        if (instructions[i].second == "ret") out = instructions[i + 1].first;

    const auto name = [&](Address a) -> std::string {
        if (a == out) return "out";
        if (a >= base && a < base + routine.code.size()) return "+" + Hex(a - base);
        if (const auto found = names.find(a); found != names.end()) return found->second;
        return "0x" + Hex(a);
    };
    const auto pool = [&](Address a) -> std::string {
        const Address offset = a - poolBase;
        if (a < poolBase || offset / 8 >= routine.pool.size()) return "[outside the pool: 0x" + Hex(a) + "]";
        if (offset < 16) return "[abs]";
        if (offset < 32) return "[sign]";
        double value;
        std::memcpy(&value, &routine.pool[offset / 8], sizeof value);
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "[=%.17g]", value);
        return buffer;
    };
    static const std::regex poolOperand(R"((?:[A-Z]+ PTR )?\[rip\+0x[0-9a-f]+\]\s*#\s*0x([0-9a-f]+))");
    static const std::regex target(R"(^(call|jmp|j[a-z]+|movabs rax,)\s*0x([0-9a-f]+)$)");
    std::string text;
    for (auto [address, instruction] : instructions) {
        if (std::smatch p; std::regex_search(instruction, p, poolOperand))
            instruction = p.prefix().str() + pool(std::stoull(p[1].str(), nullptr, 16)) + p.suffix().str();
        if (std::smatch t; std::regex_match(instruction, t, target))
            instruction = t[1].str() + (t[1].str().back() == ',' ? "" : " ") +
                          name(std::stoull(t[2].str(), nullptr, 16));
        text += instruction + "\n";
    }
    return text;
}

bool HaveObjdump() { return std::system("objdump --version > /dev/null 2>&1") == 0; }

struct Case {
    const char* text;
    bool near;  // the routine within 2 GiB of the maths library and of its fallback
    std::string expected;
};

// The way out to the fallback: a direct jump within 2 GiB, else through rax.
const std::string kNearJump = "jmp fallback\n", kFarJump = "movabs rax,fallback\njmp rax\n";

// The root, in xmm2, checked: |v| compared with infinity (quietly: a NaN is unordered), and stored.
const std::string kRootCheck = R"(movapd xmm15,xmm2
andpd xmm15,[abs]
ucomisd xmm15,[=inf]
je out
)";

// sin, cos and tan fall back on an argument (in xmm0) of magnitude 2^53 or more, as the evaluator
// gives NaN there.
const std::string kPeriodicCheck = R"(movapd xmm15,xmm0
andpd xmm15,[abs]
ucomisd xmm15,[=9007199254740992]
jae out
)";

// A routine without calls needs no frame: x and y stay in xmm0 and xmm1.
std::string Unframed(const std::string& body, const std::string& jump) {
    return "endbr64\n" + body + kRootCheck + "movsd QWORD PTR [rsi],xmm2\nmov eax,0x1\nret\n" + jump;
}

// A routine with calls keeps x, y and its two pointer arguments in its frame, and restores them on
// the way out to the fallback.
std::string Framed(const std::string& body, const std::string& jump) {
    return R"(endbr64
sub rsp,0xc8
movsd QWORD PTR [rsp+0x0],xmm0
movsd QWORD PTR [rsp+0x8],xmm1
mov QWORD PTR [rsp+0x10],rdi
mov QWORD PTR [rsp+0x18],rsi
)" + body + kRootCheck +
           R"(mov rsi,QWORD PTR [rsp+0x18]
movsd QWORD PTR [rsi],xmm2
add rsp,0xc8
mov eax,0x1
ret
movsd xmm0,QWORD PTR [rsp+0x0]
movsd xmm1,QWORD PTR [rsp+0x8]
mov rdi,QWORD PTR [rsp+0x10]
mov rsi,QWORD PTR [rsp+0x18]
add rsp,0xc8
)" + jump;
}

// clang-format off
const Case kCases[] = {
    // No calls, no frame: x and y stay in xmm0 and xmm1; a sum of two squares needs no check but
    // the root's.
    {"x*x+y*y", true, Unframed(R"(movapd xmm2,xmm0
mulsd xmm2,xmm0
movapd xmm3,xmm1
mulsd xmm3,xmm1
addsd xmm2,xmm3
)", kNearJump)},
    // The same beyond 2 GiB of its fallback: the jump through rax.
    {"x*x+y*y", false, Unframed(R"(movapd xmm2,xmm0
mulsd xmm2,xmm0
movapd xmm3,xmm1
mulsd xmm3,xmm1
addsd xmm2,xmm3
)", kFarJump)},
    // Calls: the periodic functions' argument checked against 2^53; a value below a call spilled to
    // its frame slot; x and y read from the frame after the first call (x*x reads it once);
    // products and sums need no check (an infinity stays infinite or becomes NaN up to the root).
    {"sin(x)*cos(y)+x*x", true, Framed(kPeriodicCheck + R"(call sin
movapd xmm2,xmm0
movsd QWORD PTR [rsp+0x20],xmm2
movsd xmm0,QWORD PTR [rsp+0x8]
)" + kPeriodicCheck + R"(call cos
movapd xmm3,xmm0
movsd xmm2,QWORD PTR [rsp+0x20]
mulsd xmm2,xmm3
movsd xmm3,QWORD PTR [rsp+0x0]
mulsd xmm3,xmm3
addsd xmm2,xmm3
)", kNearJump)},
    // A deep stack: xmm8 to xmm13, constants from the pool; the call through rax beyond 2 GiB.
    {"1+(2+(3+(4+(5+(6+(7+(8+(9+(10+x*sin(y))))))))))", false, Framed(R"(movapd xmm0,xmm1
)" + kPeriodicCheck + R"(movabs rax,sin
call rax
movapd xmm13,xmm0
movsd xmm12,QWORD PTR [rsp+0x0]
mulsd xmm12,xmm13
movsd xmm11,[=10]
addsd xmm11,xmm12
movsd xmm10,[=9]
addsd xmm10,xmm11
movsd xmm9,[=8]
addsd xmm9,xmm10
movsd xmm8,[=7]
addsd xmm8,xmm9
movsd xmm7,[=6]
addsd xmm7,xmm8
movsd xmm6,[=5]
addsd xmm6,xmm7
movsd xmm5,[=4]
addsd xmm5,xmm6
movsd xmm4,[=3]
addsd xmm4,xmm5
movsd xmm3,[=2]
addsd xmm3,xmm4
movsd xmm2,[=1]
addsd xmm2,xmm3
)", kFarJump)},
    // Negation and abs through the pool's masks; a quotient checked before atan could turn its
    // infinity finite; arccot from kHalfPi.
    {"~x*abs(y)-arccot(x/y)", true, Framed(R"(movapd xmm2,xmm0
xorpd xmm2,[sign]
movapd xmm3,xmm1
andpd xmm3,[abs]
mulsd xmm2,xmm3
movapd xmm3,xmm0
divsd xmm3,xmm1
movapd xmm15,xmm3
andpd xmm15,[abs]
ucomisd xmm15,[=inf]
je out
movsd QWORD PTR [rsp+0x20],xmm2
movapd xmm0,xmm3
call atan
movsd xmm3,[=1.57079632675]
subsd xmm3,xmm0
movsd xmm2,QWORD PTR [rsp+0x20]
subsd xmm2,xmm3
)", kNearJump)},
    // sqrt unchecked (a negative argument gives NaN); ln and lg compare their argument with zero as
    // the evaluator does; a product checked before exp, a divisor before the division.
    {"sqrt(x)+lnx*lg(y)-exp(x*y)/SinH(y)", true, Framed(R"(sqrtsd xmm2,xmm0
ucomisd xmm0,[=0]
jbe out
movsd QWORD PTR [rsp+0x20],xmm2
call log
movapd xmm3,xmm0
movsd xmm15,QWORD PTR [rsp+0x8]
ucomisd xmm15,[=0]
jbe out
movsd QWORD PTR [rsp+0x28],xmm3
movsd xmm0,QWORD PTR [rsp+0x8]
call log10
movapd xmm4,xmm0
movsd xmm3,QWORD PTR [rsp+0x28]
mulsd xmm3,xmm4
movsd xmm2,QWORD PTR [rsp+0x20]
addsd xmm2,xmm3
movsd xmm3,QWORD PTR [rsp+0x0]
mulsd xmm3,QWORD PTR [rsp+0x8]
movapd xmm15,xmm3
andpd xmm15,[abs]
ucomisd xmm15,[=inf]
je out
movsd QWORD PTR [rsp+0x20],xmm2
movapd xmm0,xmm3
call exp
movapd xmm3,xmm0
movsd QWORD PTR [rsp+0x28],xmm3
movsd xmm0,QWORD PTR [rsp+0x8]
call sinh
movapd xmm4,xmm0
movapd xmm15,xmm4
andpd xmm15,[abs]
ucomisd xmm15,[=inf]
je out
movsd xmm3,QWORD PTR [rsp+0x28]
divsd xmm3,xmm4
movsd xmm2,QWORD PTR [rsp+0x20]
subsd xmm2,xmm3
)", kNearJump)},
    // A product checked before tanh; nothing turns cosh's infinity finite.
    {"TanH(x*y)+CosH(x)*tan(y)+arctan(y)", true, Framed(R"(movapd xmm2,xmm0
mulsd xmm2,xmm1
movapd xmm15,xmm2
andpd xmm15,[abs]
ucomisd xmm15,[=inf]
je out
movapd xmm0,xmm2
call tanh
movapd xmm2,xmm0
movsd QWORD PTR [rsp+0x20],xmm2
movsd xmm0,QWORD PTR [rsp+0x0]
call cosh
movapd xmm3,xmm0
movsd QWORD PTR [rsp+0x28],xmm3
movsd xmm0,QWORD PTR [rsp+0x8]
)" + kPeriodicCheck + R"(call tan
movapd xmm4,xmm0
movsd xmm3,QWORD PTR [rsp+0x28]
mulsd xmm3,xmm4
movsd xmm2,QWORD PTR [rsp+0x20]
addsd xmm2,xmm3
movsd QWORD PTR [rsp+0x20],xmm2
movsd xmm0,QWORD PTR [rsp+0x8]
call atan
movapd xmm3,xmm0
movsd xmm2,QWORD PTR [rsp+0x20]
addsd xmm2,xmm3
)", kNearJump)},
    // A repeated operation computed once and kept in a register above the stack's: x*x+y*y-1 three
    // times, x*x and y*y twice.
    {"(x*x+y*y-1)*(x*x+y*y-1)*(x*x+y*y-1)-x*x*y*y*y", true, Unframed(R"(movapd xmm2,xmm0
mulsd xmm2,xmm0
movapd xmm6,xmm2
movapd xmm3,xmm1
mulsd xmm3,xmm1
movapd xmm7,xmm3
addsd xmm2,xmm3
movapd xmm8,xmm2
subsd xmm2,[=1]
movapd xmm9,xmm2
mulsd xmm2,xmm9
mulsd xmm2,xmm9
movapd xmm3,xmm6
mulsd xmm3,xmm1
mulsd xmm3,xmm1
mulsd xmm3,xmm1
subsd xmm2,xmm3
)", kNearJump)},
    // In a routine with calls a repeated operation is kept in a frame slot; 2*π is exact and
    // computed when compiling; ln of a positive constant needs no check.
    {"sin(x*y)+cos(x*y)-2*\xCF\x80*y+ln(2)", true, Framed(R"(movapd xmm2,xmm0
mulsd xmm2,xmm1
movsd QWORD PTR [rsp+0x88],xmm2
movapd xmm0,xmm2
)" + kPeriodicCheck + R"(call sin
movapd xmm2,xmm0
movsd QWORD PTR [rsp+0x20],xmm2
movsd xmm0,QWORD PTR [rsp+0x88]
)" + kPeriodicCheck + R"(call cos
movapd xmm3,xmm0
movsd xmm2,QWORD PTR [rsp+0x20]
addsd xmm2,xmm3
movsd xmm3,[=6.2831853071795862]
mulsd xmm3,QWORD PTR [rsp+0x8]
subsd xmm2,xmm3
movsd QWORD PTR [rsp+0x20],xmm2
movsd xmm0,[=2]
call log
movapd xmm3,xmm0
movsd xmm2,QWORD PTR [rsp+0x20]
addsd xmm2,xmm3
)", kNearJump)},
};
// clang-format on

TEST(Instructions, RoutinesDisassembleToTheExpectedInstructions) {
    ASSERT_TRUE(HaveObjdump()) << "objdump (binutils) is missing: script/bootstrap installs it";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        JExpress express;
        CompileExpression(express, c.text);
        // Near: the code a little below the maths library, the fallback just after the code.
        // Far: the code at 1 TiB, the fallback at 64 KiB, both far from everything.
        const Address base =
            c.near ? (AddressOf(::sin) & ~Address{0xFFFFF}) - (Address{64} << 20) : Address{1} << 40;
        const Address poolBase = base + 0x10000, fallback = c.near ? base + 0x8000 : 0x10000;
        const native::Assembled routine =
            native::Assemble(express.Elements(), reinterpret_cast<JExpress::Entry>(fallback), base, poolBase);
        EXPECT_FALSE(routine.code.empty());
        EXPECT_EQ(Disassemble(routine, base, poolBase, Names(fallback)), c.expected);
    }
}

}  // namespace

#else

TEST(Instructions, RoutinesDisassembleToTheExpectedInstructions) {
    GTEST_SKIP() << "the machine code is generated on x86-64 Linux only";
}

#endif
