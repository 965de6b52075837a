/*
 * Resolves the font that GUI text falls back to, trying the font that was set first and the
 * built-in one second. Both are remembered as instance IDs, with 0 meaning none, and are
 * dereferenced again on each lookup.
 */
#include "Runtime/IMGUI/GUIStyleFonts.h"

#include "Runtime/Text/Font.h"

#include "Runtime/Managers/BuiltinResourceManager.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Log/Log.h"

#include <cstdint>

namespace
{
int32_t s_DefaultFontID = 0;
int32_t s_BuiltinFontID = 0;
// A failed look-up of the built-in font is not repeated (nor logged again)
// for every text measured; setting the default font tries again.
bool s_BuiltinFontMissing = false;

Font* LoadBuiltinFont()
{
    if (Font* loaded = s_BuiltinFontID ? PPtr<Font>(s_BuiltinFontID).Dereference() : nullptr)
        return loaded;
    if (s_BuiltinFontMissing)
        return nullptr;
    Object* resource = GetBuiltinResourceByName(ClassID::Font, "Arial.ttf");
    // The cast gives null for a missing resource and for one of another type, so both leave the ID
    // at 0.
    Font* font = dynamic_cast<Font*>(resource);
    s_BuiltinFontID = font ? font->GetInstanceID() : 0;
    return font;
}
} // namespace

Font* GetGUIDefaultFont()
{
    if (Font* font = s_DefaultFontID ? PPtr<Font>(s_DefaultFontID).Dereference() : nullptr)
        return font;
    if (Font* font = LoadBuiltinFont())
        return font;
    if (!s_BuiltinFontMissing)
        ErrorString("Couldn't load default font or font material!");
    s_BuiltinFontMissing = true;
    return nullptr;
}

void SetGUIDefaultFont(Font* font)
{
    // Cleared before LoadBuiltinFont runs, which would otherwise return null at once after an
    // earlier failure.
    s_BuiltinFontMissing = false;
    if (!font)
        font = LoadBuiltinFont();
    s_DefaultFontID = font ? font->GetInstanceID() : 0;
}
