// The one font table: the design's font names mapped to the Debian fonts that stand in for them.
#pragma once

#include <QFont>
#include <QString>

/// A font for the design font `designName` ("宋体", "Arial", "MS Sans Serif", "MS Serif",
/// "Lucida Handwriting"; an unknown name maps to the CJK family) at `pixelSize`, in the installed
/// family that stands in for it. Chinese characters that a Latin family lacks fall back to the CJK
/// family.
QFont DesignFont(const QString& designName, int pixelSize, bool bold = false);
