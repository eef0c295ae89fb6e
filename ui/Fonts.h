// The one font table: the design's font names mapped to the Debian fonts that stand in for them.
#pragma once

#include <QFont>
#include <QString>

#include <thread>

/// A font for the design font `designName` ("宋体", "Arial", "MS Sans Serif", "MS Serif",
/// "Lucida Handwriting"; an unknown name maps to the CJK family) at `pixelSize`, in the installed
/// family that stands in for it. Chinese characters that a Latin family lacks fall back to the CJK
/// family.
QFont DesignFont(const QString& designName, int pixelSize, bool bold = false);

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
