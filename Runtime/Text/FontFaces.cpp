// FreeType library, font faces and font name resolution.
#include "Runtime/Text/FontFaces.h"

#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontServices.h"
#include "Runtime/Text/GlyphRendering.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Objects/ConversionHelpers.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <cstring>
#include <memory>
#include <set>

namespace
{
FT_Library s_FreeTypeLibrary = nullptr;
FT_Memory s_FreeTypeMemory = nullptr; // our copy of the memory record
bool s_FreeTypeSetUp = false;
std::unique_ptr<SystemFontMap> s_SystemFontMap;
std::vector<std::string> s_SystemFontFolders;
std::vector<std::string> s_DefaultFallbackFontNames;

// Family key for faces that report no name, so they can still be stored and found in the face map.
const char* const kUnreadableFontName = "Unreadeable font name.";

void* FreeTypeAlloc(FT_Memory, long size) { return KELTO_MALLOC_ALIGNED(kMemFont, size_t(size), 16); }
void FreeTypeFree(FT_Memory, void* block) { KELTO_FREE(kMemFont, block); }
// The old size goes unused because the reallocation takes only the block and its new size. The
// alignment must stay the 16 of FreeTypeAlloc, since FreeType mixes blocks from both.
void* FreeTypeRealloc(FT_Memory, long, long newSize, void* block)
{
    return ReallocWithLabel(block, size_t(newSize), 16, kMemFont, 0, __FILE__, __LINE__);
}

// Builds the library over our memory hooks. FreeType keeps the pointer to the memory record for as
// long as the library lives, so a heap copy is made and the caller's record may be a local. Any
// nonzero result means failure.
FT_Error InitFreeTypeLibrary(FT_Library& library, const FT_MemoryRec_& record)
{
    auto* copy = static_cast<FT_MemoryRec_*>(
        MallocWithLabel(sizeof(FT_MemoryRec_), 16, kMemFont, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (!copy)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return 7;
    }
    *copy = record;
    const FT_Error error = FT_New_Library(copy, &library);
    if (error)
    {
        // No library took hold of the copy, so it is freed here. The null library is what later
        // users test for.
        KELTO_FREE(kMemFont, copy);
        library = nullptr;
        return error;
    }
    // A library from FT_New_Library has no modules. Without the default ones there is no font
    // driver, and no face could be opened.
    FT_Add_Default_Modules(library);
    s_FreeTypeMemory = copy;
    return 0;
}

// Null arrives here when set-up failed, because InitializeFontClass marks set-up as done either
// way.
void DoneFreeTypeLibrary(FT_Library library)
{
    if (!library)
        return;
    // The library frees its own blocks through the memory record, so the record must be released
    // after it.
    FT_Done_Library(library);
    KELTO_FREE(kMemFont, s_FreeTypeMemory);
    s_FreeTypeMemory = nullptr;
}

// The two bit layouts are swapped: FreeType has italic as 1 and bold as 2, while FontFaceKey has
// bold as 1 and italic as 2. Raw flags of 1 therefore become style 2, and 3 stays 3.
int32_t StyleBitsOfFlags(long styleFlags)
{
    return ((styleFlags & FT_STYLE_FLAG_BOLD) ? 1 : 0) | ((styleFlags & FT_STYLE_FLAG_ITALIC) ? 2 : 0);
}

int32_t FaceStyleBits(FT_Face face) { return StyleBitsOfFlags(face->style_flags); }

// faceCount can be valid while ok is false, which lets a loop over the file continue past a face
// it cannot use.
struct SystemFaceInfo
{
    bool ok = false;
    std::string family, style;
    long styleFlags = 0, faceFlags = 0;
    int32_t faceCount = 1;
};

// Asks the platform's table first, by file name without folder or extension, and opens the file
// through FreeType only when the table does not list it.
SystemFaceInfo GetSystemFontFaceInfo(const std::string& path, int32_t faceIndex)
{
    SystemFaceInfo info;
    const std::string base = RemovePathExtension(GetLastPathComponent(path));
    if (const auto lookup = GetFontServices().findSystemFontFace)
    {
        int32_t faceCount = 0;
        bool found = false;
        KnownSystemFontFace known;
        if (lookup(base, faceIndex, faceCount, found, known))
        {
            info.faceCount = faceCount;
            if (found)
            {
                info.ok = true;
                info.family = known.family;
                info.style = known.style;
                info.styleFlags = known.styleFlags;
                info.faceFlags = known.faceFlags;
            }
            // A listed file ends the search even if this face was not found; the result then has
            // ok false but the right face count.
            return info;
        }
    }
    FT_Face face = nullptr;
    // A failed open leaves faceCount at 1, which ends the loop in BuildSystemFontMap for this
    // file.
    if (!s_FreeTypeLibrary || FT_New_Face(s_FreeTypeLibrary, path.c_str(), faceIndex, &face) != 0)
        return info;
    info.faceCount = int32_t(face->num_faces);
    if (face->family_name)
    {
        info.ok = true;
        info.family = face->family_name;
        info.style = face->style_name ? face->style_name : "";
        info.styleFlags = face->style_flags;
        info.faceFlags = face->face_flags;
    }
    // The names were copied into strings above; the face's own pointers die with it.
    FT_Done_Face(face);
    return info;
}

// Takes our style bits, not FreeType's flags: 1 gives "Bold" and 3 gives "Bold Italic".
const char* CanonicalStyleName(int32_t style)
{
    static const char* const kNames[4] = {"Regular", "Bold", "Italic", "Bold Italic"};
    return kNames[style & 3];
}

// Gives each (family, style) key one location. The first face found holds the key until a face
// whose style name is the canonical one replaces it: a "Light" face without style flags has style
// 0 and yields to "Regular", but a later "Light" does not take the key back.
void BuildSystemFontMap()
{
    s_SystemFontMap = std::make_unique<SystemFontMap>();
    for (const std::string& path : CollectSystemFontFiles())
    {
        // Starts at 1 so that face 0 is queried; each answer then supplies the file's count, which
        // is how the further faces of a collection are reached.
        int32_t faceCount = 1;
        for (int32_t j = 0; j < faceCount; ++j)
        {
            const SystemFaceInfo info = GetSystemFontFaceInfo(path, j);
            faceCount = info.faceCount;
            if (!info.ok || !(info.faceFlags & FT_FACE_FLAG_SCALABLE))
                continue;
            const FontFaceKey key{info.family, StyleBitsOfFlags(info.styleFlags)};
            const SystemFontLocation location{path, j};
            auto it = s_SystemFontMap->find(key);
            if (it == s_SystemFontMap->end())
                s_SystemFontMap->emplace(key, location);
            else if (!(it->second == location) && info.style == CanonicalStyleName(key.style))
                it->second = location;
        }
    }
}

// Removes the first occurrence of word; true when there was one.
bool RemoveFirst(std::string& name, const char* word)
{
    const size_t at = name.find(word);
    if (at == std::string::npos)
        return false;
    name.erase(at, std::strlen(word));
    return true;
}
} // namespace

void InitializeFontClass()
{
    s_SystemFontFolders.clear();
    s_DefaultFallbackFontNames.clear();
    FT_MemoryRec_ record{};
    record.user = nullptr;
    record.alloc = FreeTypeAlloc;
    record.free = FreeTypeFree;
    record.realloc = FreeTypeRealloc;
    if (InitFreeTypeLibrary(s_FreeTypeLibrary, record) != 0)
        ErrorString("Could not initialize FreeType");
    s_FreeTypeSetUp = true;
}

void CleanupFontClass()
{
    // The library frees every face with it: fonts still alive let go of theirs first.
    std::vector<Object*> fonts;
    Object::FindObjectsOfType(ClassID::Font, &fonts, false);
    for (Object* font : fonts)
        static_cast<Font*>(font)->CloseFaces();
    // Must follow the loop above and precede the map reset only by convention of use; the library
    // itself has to outlive every font's faces.
    CleanupGlyphConversionBitmap();
    if (s_FreeTypeSetUp)
        DoneFreeTypeLibrary(s_FreeTypeLibrary);
    s_FreeTypeLibrary = nullptr;
    s_FreeTypeSetUp = false;
    s_SystemFontMap.reset();
    s_SystemFontFolders.clear();
    s_DefaultFallbackFontNames.clear();
}

FT_Library GetFreeTypeLibrary() { return s_FreeTypeLibrary; }

// Null is accepted because GetFontFace stores null entries for system files that failed to open.
void CloseFontFace(FT_Face face)
{
    if (face)
        FT_Done_Face(face);
}

// FreeType does not copy the bytes given to FT_New_Memory_Face, so the font's data must stay in
// place and unchanged until these faces are closed.
void LoadFontFacesFromMemory(Font& font)
{
    const auto& data = font.GetFontData();
    if (data.empty())
        return;
    FT_Face face = nullptr;
    if (!s_FreeTypeLibrary ||
        FT_New_Memory_Face(s_FreeTypeLibrary, reinterpret_cast<const FT_Byte*>(data.data()), FT_Long(data.size()), 0,
                           &face) != 0)
    {
        ErrorString("Failed to load font from memory");
        return;
    }
    // A face without a family name is keyed by a fixed one. The face record
    // is left alone: not every FreeType driver frees a name put into it.
    const std::string family = face->family_name ? face->family_name : kUnreadableFontName;
    std::vector<std::string>& names = font.GetFontNames();
    // FindFontFace tries names in order, so the font's own family must come first. The test keeps
    // a repeated load from adding it again.
    if (names.empty() || names.front() != family)
        names.insert(names.begin(), family);
    const int32_t style = FaceStyleBits(face);
    FontFaceMap& faces = font.GetFaces();
    // The map owns its faces. When a key is already taken, the old face is closed before its
    // pointer is overwritten, or it would stay open until the library goes.
    auto store = [&](const FontFaceKey& key, FT_Face opened) {
        auto it = faces.find(key);
        if (it != faces.end())
        {
            CloseFontFace(it->second);
            it->second = opened;
        }
        else
            faces.emplace(key, opened);
    };
    store(FontFaceKey{family, style}, face);
    // A file holding only a bold face would miss requests for style 0, so the same bytes are also
    // entered as regular. It is opened a second time because each map entry is closed on its own;
    // a shared face would be closed twice.
    if (style != 0)
    {
        FT_Face regular = nullptr;
        if (FT_New_Memory_Face(s_FreeTypeLibrary, reinterpret_cast<const FT_Byte*>(data.data()), FT_Long(data.size()),
                               0, &regular) == 0)
            store(FontFaceKey{family, 0}, regular);
    }
}

// Looks for exactly this family and style, without checking for a character. A face found in a
// fallback font remains owned by that font and is not entered into faces; a face opened from a
// system file is.
FT_Face GetFontFace(FontFaceMap& faces, const FontFaceKey& key, const PPtr<Font>* fallbacks, size_t fallbackCount)
{
    auto own = faces.find(key);
    // A stored null also returns here, so a system file that failed earlier ends the search for
    // this key at once.
    if (own != faces.end())
        return own->second;
    for (size_t i = 0; i < fallbackCount; ++i)
    {
        Font* fallback = fallbacks[i].Dereference();
        if (!fallback)
            continue;
        // Only the faces the fallback already holds are searched, not its own fallbacks.
        auto it = fallback->GetFaces().find(key);
        if (it != fallback->GetFaces().end())
            return it->second;
    }
    // Comes last because the first call builds the map, which may open every installed font file.
    const SystemFontMap& system = GetSystemFontMap();
    auto it = system.find(key);
    if (it == system.end())
        return nullptr;
    FT_Face face = nullptr;
    if (!s_FreeTypeLibrary ||
        FT_New_Face(s_FreeTypeLibrary, it->second.path.c_str(), it->second.faceIndex, &face) != 0)
        face = nullptr;
    // Kept even without a face, so a failing file is tried once per font.
    faces.emplace(key, face);
    return face;
}

// Glyph index 0 is FreeType's answer for a character the face lacks. A styled request then tries
// the regular face of the same family: style 3 tries 3 and then 0, never bold or italic alone.
FT_Face GetFontFaceForCharacter(FontFaceMap& faces, const FontFaceKey& key, const PPtr<Font>* fallbacks,
                                size_t fallbackCount, uint32_t character)
{
    FT_Face face = GetFontFace(faces, key, fallbacks, fallbackCount);
    if (face && FT_Get_Char_Index(face, character) != 0)
        return face;
    if (key.style != 0)
    {
        face = GetFontFace(faces, FontFaceKey{key.family, 0}, fallbacks, fallbackCount);
        if (face && FT_Get_Char_Index(face, character) != 0)
            return face;
    }
    return nullptr;
}

FT_Face FindFontFace(FontFaceMap& faces, const std::vector<std::string>& names, const PPtr<Font>* fallbacks,
                     size_t fallbackCount, int32_t style, uint32_t character)
{
    for (const std::string& name : names)
    {
        if (FT_Face face = GetFontFaceForCharacter(faces, FontFaceKey{name, style}, fallbacks, fallbackCount, character))
            return face;
        // Names may carry their style as words. "Arial Bold" with style 2 becomes family "Arial"
        // with style 3, which matches how the system map is keyed. The full name was tried first,
        // so a family really called that wins.
        std::string shortName = name;
        int32_t shortStyle = style;
        if (RemoveFirst(shortName, " Bold"))
            shortStyle |= 1;
        if (RemoveFirst(shortName, " Italic"))
            shortStyle |= 2;
        if (FT_Face face =
                GetFontFaceForCharacter(faces, FontFaceKey{shortName, shortStyle}, fallbacks, fallbackCount, character))
            return face;
    }
    // Reached when no listed name has the character. These names get the requested style but are
    // not split into family and style words.
    for (const std::string& name : GetDefaultFallbackFontNames())
    {
        if (FT_Face face = GetFontFaceForCharacter(faces, FontFaceKey{name, style}, fallbacks, fallbackCount, character))
            return face;
    }
    return nullptr;
}

std::vector<std::string> CollectSystemFontFiles()
{
    std::vector<std::string> files;
    s_SystemFontFolders.clear();
    if (const auto folders = GetFontServices().getSystemFontFolders)
        s_SystemFontFolders = folders();
    for (const std::string& folder : s_SystemFontFolders)
    {
        // The set sorts the paths, so which of two files wins a key in BuildSystemFontMap does not
        // depend on the order the directory lists them.
        std::set<std::string> paths;
        ListDirectory(folder, paths);
        for (const std::string& path : paths)
        {
            const std::string extension = ToLower(GetPathExtension(path));
            if (extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont")
                files.push_back(path);
        }
    }
    return files;
}

// The reference is valid until ResetSystemFontMap or CleanupFontClass drops the map.
const SystemFontMap& GetSystemFontMap()
{
    if (!s_SystemFontMap)
        BuildSystemFontMap();
    return *s_SystemFontMap;
}

void ResetSystemFontMap() { s_SystemFontMap.reset(); }

const std::vector<std::string>& GetDefaultFallbackFontNames()
{
    // The finished list ends with "LastResort", so an empty one can only mean that it has not been
    // built yet.
    if (s_DefaultFallbackFontNames.empty())
    {
        s_DefaultFallbackFontNames = {"Arial",    "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei",
                                      "Gulim",    "MS Gothic"};
        if (const auto platform = GetFontServices().getFallbackFontNames)
            for (const std::string& name : platform())
                s_DefaultFallbackFontNames.push_back(name);
        s_DefaultFallbackFontNames.push_back("LastResort");
    }
    return s_DefaultFallbackFontNames;
}

void Font::InitializeClass() { InitializeFontClass(); }
void Font::CleanupClass() { CleanupFontClass(); }
