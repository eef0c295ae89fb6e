// The same results on every processor: a table of formulas at fixed points (results.txt, next to
// this file) holds each one's outcome as x86-64 computes it, the value to the last bit, and every
// build must give exactly that. The arithmetic is the same everywhere; the maths library is each
// processor's own, and where 32-bit x86's rounds a last bit otherwise the row names that
// processor's outcome too ("| i386 value ..."). VEXTORIN_WRITE_RESULTS=1 rewrites the outcomes from
// this build's, for a change that means to change them (run it on x86-64).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The outcome of formula at (x, y): "value <hexadecimal> <as the result line shows it>", "fails",
// or "error <message>", followed by "range <function>" for each range report.
// Evaluated twice, the first outcome aside, so that where the machine code covers the formula its
// routine computes the outcome.
std::string OutcomeOf(const std::string& formula, double x, double y) {
    std::string reports;
    std::string outcome;
    try {
        JExpress express;
        CompileExpression(express, formula);
        EvaluateOnce(express, x, y);
        SetRangeErrorReporter([&reports](std::string_view function) { (reports += " range ") += function; });
        double value = 0.0;
        if (EvaluateExpression(express, value, x, y)) {
            char exact[40];
            std::snprintf(exact, sizeof exact, "%a", value);
            outcome = std::string("value ") + exact + " " + FormatNumber(value);
        } else {
            outcome = "fails";
        }
    } catch (const EngineError& error) {
        outcome = std::string("error ") + error.what();
    }
    SetRangeErrorReporter({});
    return outcome + reports;
}

std::vector<std::string> ReadLines(const char* path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(Results, EveryProcessorComputesTheTableAsX8664Does) {
    std::vector<std::string> lines = ReadLines(VEXTORIN_RESULTS_FILE);
    ASSERT_FALSE(lines.empty()) << "cannot read " << VEXTORIN_RESULTS_FILE;
    const bool write = std::getenv("VEXTORIN_WRITE_RESULTS") != nullptr;
    int rows = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty() || lines[i][0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream split(lines[i]);
        for (std::string field; std::getline(split, field, '|');) fields.push_back(Trimmed(field));
        ASSERT_GE(fields.size(), 3u) << "results.txt:" << i + 1 << ": not formula | x | y | outcome";
        fields.resize(std::max<std::size_t>(fields.size(), 4));
        const std::string& formula = fields[0];
        const std::string actual = OutcomeOf(formula, std::strtod(fields[1].c_str(), nullptr),
                                             std::strtod(fields[2].c_str(), nullptr));
        ++rows;
        if (write) {
            fields[3] = actual;
            std::string line = formula;
            for (std::size_t f = 1; f < fields.size(); ++f) line += " | " + fields[f];
            lines[i] = line;
            continue;
        }
        // x86-64's outcome, or the one the row gives for this processor.
        std::string expected = fields[3];
        for (std::size_t f = 4; f < fields.size(); ++f)
            if (fields[f].starts_with(VEXTORIN_PROCESSOR " "))
                expected = fields[f].substr(sizeof VEXTORIN_PROCESSOR);
        EXPECT_EQ(actual, expected) << "results.txt:" << i + 1 << ": " << formula << " at x = " << fields[1]
                                    << ", y = " << fields[2];
    }
    EXPECT_GT(rows, 100);
    if (write) {
        std::ofstream out(VEXTORIN_RESULTS_FILE);
        for (const std::string& line : lines) out << line << '\n';
        ASSERT_TRUE(out.good()) << "cannot write " << VEXTORIN_RESULTS_FILE;
    }
}
