// The one font table: the design's font names mapped to the Debian fonts that stand in for them.
#include "ui/Fonts.h"

#include <QStringList>

#include <array>

namespace {

struct FontMapping {
    const char* designName;
    const char* family;
    bool italic;
};

// "宋体" is the only CJK face; with one CJK font installed Qt's fallback for Chinese is stable.
constexpr const char* kCjkFamily = "WenQuanYi Micro Hei";

constexpr std::array<FontMapping, 5> kFontTable{{
    {"宋体", kCjkFamily, false},
    {"Arial", "Liberation Sans", false},
    {"MS Sans Serif", "Liberation Sans", false},
    {"MS Serif", "Liberation Serif", false},
    // No script face ships with the small Debian font packages; a serif italic is the nearest.
    {"Lucida Handwriting", "Liberation Serif", true},
}};

const FontMapping* FindMapping(const QString& designName) {
    for (const FontMapping& mapping : kFontTable) {
        if (designName == QString::fromUtf8(mapping.designName)) return &mapping;
    }
    return nullptr;
}

// The installed family that renders the design font; an unknown name maps to the CJK family.
QString FontFamilyFor(const QString& designName) {
    const FontMapping* mapping = FindMapping(designName);
    return QString::fromUtf8(mapping ? mapping->family : kCjkFamily);
}

}  // namespace

QFont DesignFont(const QString& designName, int pixelSize, bool bold) {
    const FontMapping* mapping = FindMapping(designName);
    QFont font;
    font.setFamilies({FontFamilyFor(designName), QString::fromUtf8(kCjkFamily)});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(mapping && mapping->italic);
    return font;
}
