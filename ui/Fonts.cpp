// The one font table: the design's font names mapped to the Debian fonts that stand in for them.
#include "ui/Fonts.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QResource>
#include <QStringList>

#include <array>
#include <system_error>

#include <fontconfig/fontconfig.h>

namespace {

struct FontMapping {
    const char* designName;
    const char* family;
    bool italic;
};

// "宋体" is the only CJK face; with one CJK font installed, fontconfig's fallback for the Chinese
// characters of a Latin family is that face. The program's own face is a subset of it under a
// family name of its own (ui/resources/make_cjk_font.py).
constexpr const char* kInstalledCjkFamily = "WenQuanYi Micro Hei";
constexpr const char* kOwnCjkFamily = "WenQuanYi Micro Hei Vextorin";
constexpr const char* kOwnCjkFace = ":/fonts/cjk.ttf";

bool g_ownCjkFaceInstalled = false;

// A null family stands for the CJK family, which depends on whether the program's face is installed.
constexpr std::array<FontMapping, 5> kFontTable{{
    {"宋体", nullptr, false},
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

// The family that renders the design font; an unknown name maps to the CJK family.
QString FontFamilyFor(const QString& designName) {
    const FontMapping* mapping = FindMapping(designName);
    return mapping && mapping->family ? QString::fromUtf8(mapping->family) : CjkFamily();
}

}  // namespace

QString CjkFamily() { return QString::fromUtf8(g_ownCjkFaceInstalled ? kOwnCjkFamily : kInstalledCjkFamily); }

void InstallCjkFace() {
    if (g_ownCjkFaceInstalled) return;
    const QResource face{QString::fromLatin1(kOwnCjkFace)};
    if (!face.isValid()) return;
    // Stored uncompressed, so Qt and FreeType read the face where it lies in the program's image.
    const QByteArray data =
        face.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char*>(face.data()), face.size())
            : face.uncompressedData();
    const int id = QFontDatabase::addApplicationFontFromData(data);
    g_ownCjkFaceInstalled =
        id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(QString::fromUtf8(kOwnCjkFamily));
}

QFont DesignFont(const QString& designName, int pixelSize, bool bold) {
    const FontMapping* mapping = FindMapping(designName);
    QFont font;
    // One family only: a second family in the list would make Qt sort every installed font for
    // fallbacks as each font is first used (a few milliseconds each at start-up). A missing glyph
    // still falls back, lazily, through fontconfig.
    font.setFamily(FontFamilyFor(designName));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(mapping && mapping->italic);
    return font;
}

FontConfigurationLoader::FontConfigurationLoader() {
    try {
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread: Qt loads the configuration when it first needs it.
    }
}

FontConfigurationLoader::~FontConfigurationLoader() { Wait(); }

void FontConfigurationLoader::Wait() {
    if (m_thread.joinable()) m_thread.join();
}
