// The result line's number format: 15 significant digits, fixed or scientific notation.
#include "engine/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

std::string FormatNumber(double value, std::string_view decimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0.0) return "0";

    // Every double has an exact decimal expansion of at most 767 significant digits; printing all
    // of them lets the 16th digit decide the rounding, half up, from the exact value.
    char buffer[800];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 770);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t ePos = text.find('e');
    int exponent = std::atoi(std::string(text.substr(ePos + 1)).c_str()) + 1;  // |v| = 0.d1d2… × 10^exponent

    std::string digits;
    digits.reserve(16);
    for (char c : text.substr(0, ePos)) {
        if (c != '.') digits.push_back(c);
        if (digits.size() == 16) break;
    }
    const bool roundUp = digits[15] >= '5';
    digits.resize(15);
    if (roundUp) {
        int i = 14;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        }
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    const int n = static_cast<int>(digits.size());

    std::string out = value < 0 ? "-" : "";
    if (exponent >= -3 && exponent <= 15) {
        if (exponent <= 0) {
            out += '0';
            out += decimalSeparator;
            out.append(static_cast<std::size_t>(-exponent), '0');
            out += digits;
        } else if (n <= exponent) {
            out += digits;
            out.append(static_cast<std::size_t>(exponent - n), '0');
        } else {
            out.append(digits, 0, static_cast<std::size_t>(exponent));
            out += decimalSeparator;
            out.append(digits, static_cast<std::size_t>(exponent));
        }
    } else {
        out += digits[0];
        if (n > 1) {
            out += decimalSeparator;
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(exponent - 1);
    }
    return out;
}
