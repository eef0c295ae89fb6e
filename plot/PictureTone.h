// The picture heard: a tone that plays the columns from left to right, its pitch following the curve.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plot/CurveColumns.h"

/// The tone's range and length.
struct ToneShape {
    double lowHz = 200.0;    ///< the pitch of the picture's bottom row
    double highHz = 1200.0;  ///< the pitch of its top row
    double seconds = 3.0;    ///< all the columns together
    int sampleRate = 44100;
};

/// The pitch of each column in Hz, 0 for silence where no curve passes. The higher the curve, the
/// higher the pitch, evenly in musical steps from lowHz at the bottom row to highHz at the top. Where
/// a column has several curves the tone follows the one nearest the curve it played last (the top
/// one when it has played none yet).
std::vector<double> ColumnPitches(const CurveColumns& curves, const ToneShape& shape);

/// Signed 16-bit mono samples at shape.sampleRate: each column's pitch in turn, each for an equal
/// share of shape.seconds, one continuous sine wave across columns of the same curve, faded in and
/// out over a few milliseconds where a stretch of tone starts or ends so that no edge clicks.
std::vector<std::int16_t> ToneSamples(std::span<const double> pitches, const ToneShape& shape);
