// The one font table: the design's font names mapped to the Debian fonts that stand in for them.
#pragma once

#include <QFont>
#include <QString>

#include <thread>

/// A font for the design font `designName` ("宋体", "Arial", "MS Sans Serif", "MS Serif",
/// "Lucida Handwriting"; an unknown name maps to the CJK family) at `pixelSize`, in the family that
/// stands in for it: CjkFamily() for "宋体", an installed Latin family for the others. Chinese
/// characters that a Latin family lacks fall back to the installed CJK family.
QFont DesignFont(const QString& designName, int pixelSize, bool bold = false);

/// The family that draws "宋体": the program's own CJK face once InstallCjkFace has registered it,
/// the installed CJK family before (or if that failed).
QString CjkFamily();

/// Registers the program's own CJK face with Qt's font database, once; call it after the
/// application is made and before any text is measured. The face is the installed CJK face cut
/// down to printable ASCII, the characters of the program's texts, the reference characters
/// FreeType's auto-hinter measures and the letters that make it cover English for fontconfig
/// (and so Latin for Qt, which then loads one font engine per size of it, not one per script)
/// (ui/resources/fonts). Drawing those texts reads this 100 KiB face built into the program
/// instead of paging through the installed 5 MiB one. Any other character falls back to the
/// installed face.
void InstallCjkFace();

/// Loads fontconfig's configuration and font cache on a thread of its own, from construction
/// until Wait (or destruction). Made before the application, it overlaps that work with the
/// application's connection to the display; Qt's font database, which needs it, then finds it
/// done. Without a thread to spare, it does nothing and Qt loads fontconfig itself.
class FontConfigurationLoader {
public:
    FontConfigurationLoader();
    ~FontConfigurationLoader();
    FontConfigurationLoader(const FontConfigurationLoader&) = delete;
    FontConfigurationLoader& operator=(const FontConfigurationLoader&) = delete;

    /// Waits until the configuration is loaded.
    void Wait();

private:
    std::thread m_thread;
};
