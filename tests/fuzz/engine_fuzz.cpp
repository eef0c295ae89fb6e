// libFuzzer target: any bytes as an expression, compiled and evaluated at a few points. Only the
// engine's own errors may leave it; a crash, a leak, a sanitizer report or any other exception is
// a failure.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/engine.h"

namespace {

struct Point {
    double x;
    double y;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
// The last point makes x - y and x + y undefined (inf - inf).
constexpr Point kPoints[] = {{0, 0}, {-1, -1}, {1, 1}, {1e308, 1e308}, {kInf, -kInf}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    JExpress express;
    try {
        CompileExpression(express, std::string(reinterpret_cast<const char*>(data), size));
    } catch (const EngineError&) {
        return 0;
    }
    for (const Point& point : kPoints) {
        double value = 0.0;
        try {
            EvaluateExpression(express, value, point.x, point.y);
        } catch (const EngineError&) {
        }
    }
    return 0;
}
