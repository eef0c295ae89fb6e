// Hostile input, locale independence, and evaluation without heap allocation.
#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>

#include "support.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// Counts every allocation of this test program.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Compiles and evaluates; anything but a value, a failure or an engine error fails the test.
void CompileAndEvaluate(const std::string& text) {
    try {
        JExpress express;
        CompileExpression(express, text);
        double value = 0;
        EvaluateExpression(express, value, 0.5, -0.25);
    } catch (const EngineError&) {
    }
}

}  // namespace

TEST(Robustness, LongAndDeepTexts) {
    const std::string megabyte(1 << 20, 'a');  // one long word candidate that never matches
    CompileAndEvaluate(megabyte);
    EXPECT_EQ(Postfix(megabyte), "");

    std::string brackets(100000, '(');
    EXPECT_FALSE([&] {
        JExpress e;
        CompileExpression(e, brackets + "1");
        double v = 0;
        return EvaluateExpression(e, v, 0, 0);
    }());

    std::string nested = std::string(100000, '(') + "x" + std::string(100000, ')');
    JExpress e;
    CompileExpression(e, nested);
    double value = 0;
    ASSERT_TRUE(EvaluateExpression(e, value, 4, 0));
    EXPECT_EQ(value, 4);

    std::string sum = "1";
    for (int i = 0; i < 200000; ++i) sum += "+1";
    CompileExpression(e, sum);
    ASSERT_TRUE(EvaluateExpression(e, value, 0, 0));
    EXPECT_EQ(value, 200001);

    std::string negations(300000, '~');
    CompileAndEvaluate(negations + "1");
    CompileAndEvaluate(std::string(300000, ')'));
    CompileAndEvaluate(std::string(1 << 20, '9'));  // one huge number run: overflow error
}

TEST(Robustness, ArbitraryBytes) {
    std::mt19937 random(12345);
    const std::string alphabet =
        "0123456789.+-*/()~!E xyeπεμo sincotarcexpabsqrtlgnmodpowSinHCosHTanHrectSa\0\xff\xfe（）";
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i)
            text += (random() % 8 == 0) ? static_cast<char>(random() % 256)
                                        : alphabet[random() % alphabet.size()];
        SCOPED_TRACE(text);
        CompileAndEvaluate(text);
    }
    CompileAndEvaluate(
        std::string("1+\0"
                    "2",
                    4));
    EXPECT_EQ(Postfix(std::string("1+\0"
                                  "2",
                                  4)),
              "1 +");
}

TEST(Robustness, ProcessLocaleDoesNotChangeTheDecimalPoint) {
    // A locale whose decimal separator is a comma, as a GUI application may set; the build
    // compiles it and the test's environment points LOCPATH at it.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the comma locale was not built";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0) << "the C library itself now stops at the point";

    JExpress e;
    CompileExpression(e, "1.5+0.25");
    double value = 0;
    const bool ok = EvaluateExpression(e, value, 0, 0);
    const std::string shown = FormatNumber(1.75);
    std::setlocale(LC_ALL, "C");
    ASSERT_TRUE(ok);
    EXPECT_EQ(value, 1.75);
    EXPECT_EQ(shown, "1.75");
}

// Nested to the right, levels deep: a stack of levels + 1 values.
std::string NestedSum(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "x+(";
    return text + "1" + std::string(levels, ')');
}

TEST(Robustness, EvaluationAllocatesNothing) {
    // A formula the machine code covers (its routine made at the second evaluation, once), one it
    // does not, and one whose stack outgrows the evaluator's inline buffer.
    for (const std::string& text :
         {std::string("sin(x)*cos(y)+x*x-(x+1)*(x-1)/(1+y*y)+sqrt(abs(x))"),
          std::string("sin(x)*cos(y)+x*x-(x+1)*(x-1)/(1+y*y)+sqrt(abs(x))+5!+rect(2101)+2pow3"),
          NestedSum(2000)}) {
        SCOPED_TRACE(text.substr(0, 40));
        JExpress express;
        CompileExpression(express, text);
        double value = 0;
        ASSERT_TRUE(EvaluateExpression(express, value, 0.5, 0.5));
        ASSERT_TRUE(EvaluateExpression(express, value, 0.5, 0.5));
        const long before = g_allocations.load();
        double sum = 0;
        for (int i = 0; i < 1000; ++i) {
            ASSERT_TRUE(EvaluateExpression(express, value, i * 0.001, -i * 0.002));
            sum += value;
        }
        EXPECT_EQ(g_allocations.load(), before);
        EXPECT_TRUE(std::isfinite(sum));
    }
}

TEST(Robustness, StacksOfEveryDepthEvaluate) {
    // Within the inline buffer, on the machine stack, and beyond it on the heap.
    for (const int levels : {10, 300, 8190, 8191, 20000}) {
        SCOPED_TRACE(levels);
        JExpress express;
        CompileExpression(express, NestedSum(levels));
        double value = 0;
        ASSERT_TRUE(EvaluateExpression(express, value, 2, 0));
        EXPECT_EQ(value, 2.0 * levels + 1);
    }
}
