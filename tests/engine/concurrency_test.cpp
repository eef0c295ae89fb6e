// The engine from several threads at once: the tables' first use, compiling and evaluating, and
// the range-error hook changed while another thread evaluates. Its own program, so that the first
// test really is the tables' first use; script/test runs it under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"

namespace {

constexpr int kThreads = 4;

TEST(Concurrency, FirstUseOfTheTablesFromSeveralThreadsAtOnce) {
    std::barrier start(kThreads);
    std::vector<const JOperatorSet*> operators(kThreads);
    std::vector<const JConstantSet*> constants(kThreads);
    std::vector<const JVariableSet*> variables(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            operators[t] = GetOperatorSet();
            constants[t] = GetConstantSet();
            variables[t] = GetVariableSet();
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 1; t < kThreads; ++t) {
        EXPECT_EQ(operators[t], operators[0]);
        EXPECT_EQ(constants[t], constants[0]);
        EXPECT_EQ(variables[t], variables[0]);
    }
}

TEST(Concurrency, ThreadsCompileAndEvaluateTheirOwnExpressions) {
    const std::string texts[] = {"sin(x)*cos(y)+x*x", "(x+1)*(x-1)/(1+y*y)", "sqrt(abs(x))+ypow3",
                                 "5!+xmod3"};
    std::barrier start(kThreads);
    std::atomic<int> mismatches = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            JExpress reference;
            CompileExpression(reference, texts[t]);
            start.arrive_and_wait();
            for (int i = 0; i < 2000; ++i) {
                JExpress express;
                CompileExpression(express, texts[t]);
                const double x = i * 0.01 - 10;
                double value = 0;
                double expected = 0;
                const bool ok = EvaluateExpression(express, value, x, 0.5);
                const bool expectedOk = EvaluateExpression(reference, expected, x, 0.5);
                if (ok != expectedOk || (ok && value != expected)) ++mismatches;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// Threads evaluate one expression, and copies of it, from its first evaluation on: one of them
// makes the machine code while the others run the evaluator or the routine, and each gets the
// same values.
TEST(Concurrency, ThreadsShareOneExpressionFromItsFirstEvaluation) {
    constexpr int kPoints = 300;
    std::vector<double> expected(kPoints);
    {
        JExpress reference;
        CompileExpression(reference, "sin(x)*cos(y)+x*x/(1+y*y)");
        for (int i = 0; i < kPoints; ++i)
            ASSERT_TRUE(EvaluateExpression(reference, expected[i], i * 0.01, 0.5));
    }
    std::atomic<int> mismatches = 0;
    for (int round = 0; round < 20; ++round) {
        JExpress shared;
        CompileExpression(shared, "sin(x)*cos(y)+x*x/(1+y*y)");
        std::barrier start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                const JExpress copy = shared;
                start.arrive_and_wait();
                const JExpress& express = t % 2 == 0 ? shared : copy;
                for (int i = 0; i < kPoints; ++i) {
                    double value = 0;
                    if (!EvaluateExpression(express, value, i * 0.01, 0.5) || value != expected[i])
                        ++mismatches;
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(Concurrency, RangeErrorHookChangedWhileAnotherThreadEvaluates) {
    std::atomic<bool> done = false;
    std::atomic<int> reports = 0;
    std::thread evaluator([&] {
        JExpress express;
        CompileExpression(express, "exp(x)");
        for (int i = 0; i < 5000; ++i) {
            double value = 0;
            EXPECT_TRUE(EvaluateExpression(express, value, 1000.0, 0.0));  // overflows: reported
        }
        done = true;
    });
    int installs = 0;
    while (!done) {
        SetRangeErrorReporter([&](std::string_view function) {
            if (function == "exp") ++reports;
        });
        SetRangeErrorReporter({});
        ++installs;
    }
    evaluator.join();
    SetRangeErrorReporter({});
    EXPECT_GT(installs, 0);
    EXPECT_LE(reports.load(), 5000);
}

}  // namespace
