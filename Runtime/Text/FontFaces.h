#pragma once
// FreeType faces of dynamic fonts: the one FreeType library of the process
// (over the engine's memory hooks, label "Font"), the faces a font opens from
// its own bytes, the index of the system's installed fonts by (family, style)
// and the order in which a face is chosen for a character: the font's own
// faces, its fallback fonts, the system fonts, then fixed fallback names.
//
// Thread: main thread only.

#include "Runtime/Text/FontFaceKey.h"

#include "Runtime/Objects/PPtr.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Font;
struct FT_FaceRec_;
typedef struct FT_FaceRec_* FT_Face;
struct FT_LibraryRec_;
typedef struct FT_LibraryRec_* FT_Library;

struct SystemFontLocation
{
    std::string path;
    int32_t faceIndex = 0;
    bool operator==(const SystemFontLocation&) const = default;
};
using SystemFontMap = std::map<FontFaceKey, SystemFontLocation>;
using FontFaceMap = std::map<FontFaceKey, FT_Face>;

// Class hooks of Font: globals and the library; the clean-up also frees the
// glyph conversion bitmap and the system font map.
void InitializeFontClass();
void CleanupFontClass();
// The process's library; null when set-up failed or has not run.
FT_Library GetFreeTypeLibrary();
void CloseFontFace(FT_Face face);

// Opens the faces of the font's own bytes and puts the family in front of its names.
void LoadFontFacesFromMemory(Font& font);

FT_Face GetFontFace(FontFaceMap& faces, const FontFaceKey& key, const PPtr<Font>* fallbacks, size_t fallbackCount);
FT_Face GetFontFaceForCharacter(FontFaceMap& faces, const FontFaceKey& key, const PPtr<Font>* fallbacks,
                                size_t fallbackCount, uint32_t character);
FT_Face FindFontFace(FontFaceMap& faces, const std::vector<std::string>& names, const PPtr<Font>* fallbacks,
                     size_t fallbackCount, int32_t style, uint32_t character);

// Font files (ttf, ttc, otf, dfont, any letter case) of the platform's
// folders, each folder's paths in sorted order.
std::vector<std::string> CollectSystemFontFiles();
// The system font map, built on first need.
const SystemFontMap& GetSystemFontMap();
// Drops the map so the next need rebuilds it (tests changing the folders).
void ResetSystemFontMap();
// "Arial", "Arial Unicode MS", ..., the platform's fallback names, "LastResort".
const std::vector<std::string>& GetDefaultFallbackFontNames();
