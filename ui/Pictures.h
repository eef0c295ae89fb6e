// The program's pictures (stored as resources) and its numbered screen cursors.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

/// A picture of the resource folder by file name, e.g. "grip.png"; a null pixmap if missing.
QPixmap LoadPicture(const QString& fileName);

/// An icon of a picture of the resource folder, decoded when it is first drawn.
QIcon PictureIcon(const QString& fileName);

/// Icon `index` (0 to 13) of the plot panel's image list: ten colour swatches, zoom in, zoom
/// out, restore, inverse function.
QIcon ImageListIcon(int index);

/// The about picture, decoded from its JPEG resource; a null image if it cannot be decoded. On a
/// screen of more than one device pixel per pixel, the picture drawn at twice the density, with
/// that device pixel ratio.
QImage LoadAboutPicture();
/// Its size in pixels: the about window's client area, known without decoding it.
inline constexpr QSize kAboutPictureSize{471, 390};

/// Loads the cursor resources "HAND1" and "HAND2" and registers them as screen cursors 1 and 2.
void RegisterScreenCursors();
/// Screen cursor `number`: 0 is the system's default arrow.
QCursor ScreenCursor(int number);
/// Shows screen cursor `number` over all the program's windows; 0 returns to the default.
void SetProgramCursor(int number);
/// The screen cursor shown over all windows, 0 when none is forced.
int ProgramCursor();
