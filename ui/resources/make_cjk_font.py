#!/usr/bin/python3
"""Writes the window's CJK face: the glyphs of WenQuanYi Micro Hei that the program's own texts use.

    ui/resources/make_cjk_font.py [installed face] [output file]

Run it again, and commit its output with this file, whenever a text in engine/, plot/ or ui/ gains a
character outside ASCII (a window test fails until then). Needs Debian's python3-fonttools.

The face keeps the installed face's outlines, metrics, hinting and layout tables unchanged, for
printable ASCII, every other character found in the sources, the characters FreeType's
auto-hinter measures and the letters of fontconfig's English orthography, so it draws those texts
exactly as the installed face does. Only its names change, to a family of its own: the window asks
for that family, and a character it lacks still falls back to the installed face through
fontconfig. A window that draws its Chinese texts from this small face keeps the installed face's
5 MiB file (shared, but counted in its resident memory page by page) out of its memory.
"""
import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = pathlib.Path(__file__).resolve().parents[2]
INSTALLED = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
OUTPUT = ROOT / "ui" / "resources" / "fonts" / "cjk.ttf"
FAMILY = "WenQuanYi Micro Hei Vextorin"
POSTSCRIPT_NAME = "WenQuanYiMicroHeiVextorin"
SOURCE_FOLDERS = ("engine", "plot", "ui")

# FreeType's auto-hinter, which Qt uses for this face, measures the heights and stroke widths of a
# script on reference characters (its blue strings and standard characters); without them in the
# face it would place other glyphs' edges differently. So the face keeps those of the scripts that
# the texts use: Han and Greek (printable ASCII holds Latin's).
HINTER_REFERENCE = (
    "田囗"
    "他们你來們到和地对對就席我时時會来為能舰說说这這齊军同已愿既星是景民照现現理用置要軍那配里開雷露面顾"
    "个为人他以们你來個們到和大对對就我时時有来為要說说主些因它想意理生當看着置者自著裡过还进進過道還里面"
    "些们你來們到和地她将將就年得情最样樣理能說说这這通即吗吧听呢品响嗎师師收断斷明眼間间际陈限除陳随際隨"
    "事前學将將情想或政斯新样樣民沒没然特现現球第經谁起例別别制动動吗嗎增指明朝期构物确种調调費费那都間间"
    + "".join(chr(code) for code in range(0x370, 0x400))
)

# The letters beyond ASCII that fontconfig's English orthography requires. With them the face
# covers English for fontconfig and so the Latin writing system for Qt, which then uses one font
# engine per size of the face for every script; without them it loads one for each script a text
# holds (Latin, Han, Greek, the common characters), each matched and set up on its own.
ENGLISH_ORTHOGRAPHY = "ÀÇÈÉÊËÏÑÔÖàçèéêëïñôö"

# The name records that name the family; the subset keeps the others (copyright, licence, vendor).
FAMILY_NAME_IDS = {1: FAMILY, 3: FAMILY, 4: FAMILY, 6: POSTSCRIPT_NAME, 16: FAMILY, 18: FAMILY}
CHANGE_NOTICE = ("Subset of WenQuanYi Micro Hei for Vextorin: only the characters of the program's "
                 "texts, renamed; outlines, metrics and hinting unchanged.")


def source_characters():
    """Printable ASCII, the hinter's reference characters, the English orthography and every
    character outside ASCII in the program's sources."""
    characters = {chr(code) for code in range(0x20, 0x7F)}
    characters |= set(HINTER_REFERENCE) | set(ENGLISH_ORTHOGRAPHY)
    for folder in SOURCE_FOLDERS:
        for pattern in ("*.cpp", "*.h"):
            for path in (ROOT / folder).glob(pattern):
                characters.update(c for c in path.read_text(encoding="utf-8") if ord(c) > 0x7F)
    return characters


def rename(font):
    names = font["name"]
    names.names = [record for record in names.names
                   if record.nameID not in FAMILY_NAME_IDS or record.langID in (0, 0x409)]
    for record in names.names:
        if record.nameID in FAMILY_NAME_IDS:
            record.string = FAMILY_NAME_IDS[record.nameID]
    for platform, encoding, language in ((1, 0, 0), (3, 1, 0x409)):
        names.setName(CHANGE_NOTICE, 10, platform, encoding, language)


def main():
    installed = sys.argv[1] if len(sys.argv) > 1 else INSTALLED
    output = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else OUTPUT
    characters = source_characters()
    font = TTFont(installed, fontNumber=0, recalcBBoxes=False, recalcTimestamp=False)
    cmap = font.getBestCmap()
    missing = sorted(c for c in characters if ord(c) not in cmap)
    missing_texts = [c for c in missing if c not in HINTER_REFERENCE]
    if missing_texts:
        print("not in the installed face (these fall back to other fonts): " + "".join(missing_texts))
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.layout_features = ["*"]
    options.hinting = True
    options.legacy_kern = True
    options.notdef_outline = True
    options.recalc_bounds = False
    options.recalc_timestamp = False
    options.recalc_average_width = False
    options.recalc_max_context = False
    options.prune_unicode_ranges = False
    options.drop_tables += ["FFTM"]  # FontForge's time stamps
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in characters if ord(c) in cmap])
    subsetter.subset(font)
    rename(font)
    output.parent.mkdir(parents=True, exist_ok=True)
    font.save(str(output))
    print(f"{output}: {len(characters) - len(missing)} characters, {len(font.getGlyphOrder())} glyphs, "
          f"{output.stat().st_size} bytes")


if __name__ == "__main__":
    main()
