// libFuzzer target: the result line's number format for any double's bits. The text reads back
// as the value within 15 significant digits and is never longer than the format allows.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine.h"

namespace {

// Sign, 15 digits, the point, "E-" and three exponent digits: "-1.23456789012346E-308".
constexpr std::size_t kLongest = 22;

[[noreturn]] void Fail(double value, const std::string& text, const char* why) {
    std::fprintf(stderr, "FormatNumber(%a) = \"%s\": %s\n", value, text.c_str(), why);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(double)) return 0;
    double value = 0.0;
    std::memcpy(&value, data, sizeof value);
    const std::string text = FormatNumber(value);

    if (text.size() > kLongest) Fail(value, text, "longer than the format allows");
    if (std::isnan(value)) {
        if (text != "NAN") Fail(value, text, "not NAN");
        return 0;
    }
    if (std::isinf(value)) {
        if (text != (value > 0 ? "INF" : "-INF")) Fail(value, text, "not INF");
        return 0;
    }
    // Read back in extended precision: rounded to 15 digits, a value near the largest double
    // ("1.79769313486232E308") lies beyond the range of a double.
    char* end = nullptr;
    const long double back = std::strtold(text.c_str(), &end);
    if (end != text.c_str() + text.size()) Fail(value, text, "does not read back as a number");
    // Within half a unit of the 15th significant digit of the exact value, plus the rounding of
    // the text to the extended format.
    if (std::fabs(back - value) > 5.01e-15L * std::fabs(value)) Fail(value, text, "reads back too far off");
    return 0;
}
