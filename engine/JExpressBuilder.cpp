// The scanner: number and word recognisers, the scan loop, and the postfix conversion.
#include "engine/JExpressBuilder.h"

#include <charconv>
#include <cstdlib>
#include <limits>

#include "engine/Errors.h"
#include "engine/Words.h"

namespace {

// Converts a run of digits and points with at most one point; "." alone is 0. The process
// locale plays no part. A run beyond the range of a double overflows like any stored result.
double ConvertNumberRun(const std::string& run) {
    std::size_t points = 0;
    for (char c : run) points += (c == '.');
    if (points > 1) throw NumberConversionError(run);
    if (run == ".") return 0.0;

    double value = 0.0;
    const char* first = run.data();
    const char* last = first + run.size();
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        // Either too large (digits before the point other than zeros) or too small to be
        // anything but zero, which underflows quietly.
        for (const char* p = first; p != last && *p != '.'; ++p)
            if (*p != '0') throw FloatOverflowError();
        return 0.0;
    }
    if (ec != std::errc() || ptr != last) throw NumberConversionError(run);
    return value;
}

// The shared word rule: the shortest prefix of the text at pos, not crossing a digit or a point,
// that equals one of names[0..count-1]. Candidates longer than the longest name cannot match,
// so growth stops there; the outcome is the same and a long text stays linear.
template <typename Names>
int MatchWord(const std::string& text, std::size_t& pos, std::size_t& end, const Names& names, int count) {
    end = pos;
    while (end < text.size() && !IsNumberChar(text[end]) && end - pos < kLongestName) {
        const std::string_view candidate(text.data() + pos, end - pos + 1);
        for (int row = 0; row < count; ++row) {
            if (candidate == names[row]) {
                pos = end = end + 1;
                return row;
            }
        }
        ++end;
    }
    end = pos;
    return -1;
}

}  // namespace

// The tables are fetched constants first, then operators, then variables.
JExpressBuilder::JExpressBuilder() : OperatorSet(nullptr), ConstantSet(nullptr), VariableSet(nullptr) {
    ConstantSet = GetConstantSet();
    OperatorSet = GetOperatorSet();
    VariableSet = GetVariableSet();
}

void JExpressBuilder::ParseNumber(const std::string&, std::size_t& pos, std::size_t& end) { end = pos; }
bool JExpressBuilder::ParseOperator(const std::string&, std::size_t& pos, std::size_t& end) {
    end = pos;
    return false;
}
bool JExpressBuilder::ParseConstant(const std::string&, std::size_t& pos, std::size_t& end) {
    end = pos;
    return false;
}
bool JExpressBuilder::ParseVariable(const std::string&, std::size_t& pos, std::size_t& end) {
    end = pos;
    return false;
}
void JExpressBuilder::Convert(std::vector<JElem>) {}

void JCustomExpressBuilder_ML::ParseNumber(const std::string& text, std::size_t& pos, std::size_t& end) {
    end = pos;
    while (end < text.size() && IsNumberChar(text[end])) ++end;
    const double value = ConvertNumberRun(text.substr(pos, end - pos));
    Elements.push_back({ekNumber, value, 0});
    pos = end;
}

bool JCustomExpressBuilder_ML::ParseOperator(const std::string& text, std::size_t& pos, std::size_t& end) {
    const int row = MatchWord(text, pos, end, OperatorSet->GetWords(), OperatorSet->GetCount());
    if (row < 0) return false;
    Elements.push_back({ekOperator, 0.0, row});
    return true;
}

bool JCustomExpressBuilder_ML::ParseConstant(const std::string& text, std::size_t& pos, std::size_t& end) {
    const int row = MatchWord(text, pos, end, ConstantSet->GetNames(), ConstantSet->GetCount());
    if (row < 0) return false;
    Elements.push_back({ekNumber, ConstantSet->GetValues()[row], 0});
    return true;
}

bool JCustomExpressBuilder_ML::ParseVariable(const std::string& text, std::size_t& pos, std::size_t& end) {
    const int row = MatchWord(text, pos, end, VariableSet->GetNames(), VariableSet->GetCount());
    if (row < 0) return false;
    Elements.push_back({ekVariable, 0.0, row});
    return true;
}

void JPostfixExpressBuilder_ML::Convert(std::vector<JElem> elements) {
    const auto& priorities = OperatorSet->GetPriorities();
    const auto is = [](const JElem& e, words::Kind kind) { return words::Of(e.Index).kind == kind; };

    std::vector<JElem> stack;
    for (const JElem& element : elements) {
        if (element.Kind != ekOperator) {
            Elements.push_back(element);
            continue;
        }
        if (stack.empty()) {
            stack.push_back(element);
        } else if (is(element, words::Kind::kClose)) {
            while (!stack.empty() && !is(stack.back(), words::Kind::kOpen)) {
                Elements.push_back(stack.back());
                stack.pop_back();
            }
            if (stack.empty())
                stack.push_back(element);
            else
                stack.pop_back();
        } else if (is(stack.back(), words::Kind::kOpen)) {
            stack.push_back(element);
        } else {
            const int priority = priorities[element.Index];
            while (!stack.empty() && !is(stack.back(), words::Kind::kOpen) &&
                   priorities[stack.back().Index] <= priority) {
                Elements.push_back(stack.back());
                stack.pop_back();
            }
            stack.push_back(element);
        }
    }
    while (!stack.empty()) {
        Elements.push_back(stack.back());
        stack.pop_back();
    }
}

void JExpressParser::ParseText(const std::string& text) {
    std::size_t pos = 0;
    std::size_t end = 0;
    while (pos < text.size()) {
        if (IsNumberChar(text[pos])) {
            Builder->ParseNumber(text, pos, end);
            continue;
        }
        if (Builder->ParseOperator(text, pos, end)) continue;
        if (Builder->ParseConstant(text, pos, end)) continue;
        if (Builder->ParseVariable(text, pos, end)) continue;
        break;
    }
}

void JExpressParser::ParseElements(const std::vector<JElem>& elements) { Builder->Convert(elements); }
