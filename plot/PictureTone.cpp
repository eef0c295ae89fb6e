// The picture's tone: pitches from the curves, samples from the pitches.
#include "plot/PictureTone.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr double kAmplitude = 0.3 * 32767;  // well below full scale: a comfortable loudness
constexpr double kFadeSeconds = 0.004;

}  // namespace

std::vector<double> ColumnPitches(const CurveColumns& curves, const ToneShape& shape) {
    std::vector<double> pitches(std::size_t(curves.Width()), 0.0);
    const int lowestRow = std::max(curves.Height() - 1, 1);
    bool played = false;
    int lastRow = 0;
    for (int column = 0; column < curves.Width(); ++column) {
        const std::vector<int> rows = curves.CurveRows(column);
        if (rows.empty()) continue;
        int row = rows.front();
        if (played) {
            for (int candidate : rows) {
                if (std::abs(candidate - lastRow) < std::abs(row - lastRow)) row = candidate;
            }
        }
        played = true;
        lastRow = row;
        const double height = double(lowestRow - row) / lowestRow;  // 0 at the bottom, 1 at the top
        pitches[std::size_t(column)] = shape.lowHz * std::pow(shape.highHz / shape.lowHz, height);
    }
    return pitches;
}

std::vector<std::int16_t> ToneSamples(std::span<const double> pitches, const ToneShape& shape) {
    const std::size_t total = std::size_t(std::llround(shape.seconds * shape.sampleRate));
    std::vector<std::int16_t> samples(total, 0);
    if (pitches.empty() || total == 0) return samples;
    // Each sample plays the column under it; a stretch of tone is a run of sounding samples.
    std::vector<double> pitch(total);
    for (std::size_t i = 0; i < total; ++i) pitch[i] = pitches[i * pitches.size() / total];
    // How many samples of its stretch are left from each sample on, for the fade out.
    std::vector<double> toEnd(total, 0.0);
    for (std::size_t i = total; i-- > 0;) {
        if (pitch[i] > 0.0) toEnd[i] = 1.0 + (i + 1 < total ? toEnd[i + 1] : 0.0);
    }
    const double fade = std::max(1.0, kFadeSeconds * shape.sampleRate);
    double phase = 0.0;
    double fromStart = 0.0;
    for (std::size_t i = 0; i < total; ++i) {
        if (pitch[i] <= 0.0) {
            phase = 0.0;
            fromStart = 0.0;
            continue;
        }
        fromStart += 1.0;
        const double envelope = std::min({1.0, fromStart / fade, toEnd[i] / fade});
        samples[i] = std::int16_t(std::lround(kAmplitude * envelope * std::sin(phase)));
        phase =
            std::fmod(phase + 2.0 * std::numbers::pi * pitch[i] / shape.sampleRate, 2.0 * std::numbers::pi);
    }
    return samples;
}
