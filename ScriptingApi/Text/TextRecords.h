#pragma once
// The records text layout hands to scripts (UIVertex, UICharInfo,
// UILineInfo, a font's CharacterInfo), laid out field for field as the engine writes them, and the
// enumerations of text settings. They cross internal calls byte for byte.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Color32.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Math/Vector4.h"

namespace KeltoEngine
{
KELTO_ENUM(FontStyle, int32_t, Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3)
// Where a text block sits in its box: rows upper, middle, lower; columns left,
// centre, right.
KELTO_ENUM(TextAnchor, int32_t, UpperLeft = 0, UpperCenter = 1, UpperRight = 2, MiddleLeft = 3, MiddleCenter = 4,
           MiddleRight = 5, LowerLeft = 6, LowerCenter = 7, LowerRight = 8)

// The vertex of all UI geometry; for text the position is relative to the
// pivot, y up.
struct UIVertex
{
    KELTO_VALUE_STRUCT(UIVertex)
    KELTO_FIELD(public, Vector3, position);
    KELTO_FIELD(public, Vector3, normal);
    KELTO_FIELD(public, Color32, color);
    KELTO_FIELD(public, Vector2, uv0);
    KELTO_FIELD(public, Vector2, uv1);
    KELTO_FIELD(public, Vector4, tangent);

    // Position 0, normal (0, 0, -1), white, uvs 0, tangent (1, 0, 0, -1). A
    // property: a value type cannot hold a static field of its own type here.
    KELTO_METHOD(public_static, UIVertex, get_simpleVertex, ());

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, Color32, s_DefaultColor);
        KELTO_FIELD(internal, Vector4, s_DefaultTangent);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();
};
static_assert(sizeof(UIVertex) == 60);

// Where the caret stands before a character, and the room it takes.
struct UICharInfo
{
    KELTO_VALUE_STRUCT(UICharInfo)
    KELTO_FIELD(public, Vector2, caretPosition);
    KELTO_FIELD(public, float, advanceWidth);
};
static_assert(sizeof(UICharInfo) == 12);

// A line's first character (index into the text) and its height in pixels.
struct UILineInfo
{
    KELTO_VALUE_STRUCT(UILineInfo)
    KELTO_FIELD(public, int32_t, firstCharIndex);
    KELTO_FIELD(public, int32_t, height);
};
static_assert(sizeof(UILineInfo) == 8);

// One glyph of a font, field for field the engine's record: the character
// (less the font's first character), its cell in the font texture (uv), its
// quad relative to the pen (vert, height negative: downward), the advance,
// the pixel size it was rendered at (0: the font's size), its style, the
// frame it was last used in, and whether the cell holds it turned.
struct CharacterInfo
{
    KELTO_VALUE_STRUCT(CharacterInfo)
    KELTO_FIELD(public, int32_t, index);
    KELTO_FIELD(public, Rect, uv);
    KELTO_FIELD(public, Rect, vert);
    KELTO_FIELD(public, float, width);
    KELTO_FIELD(public, int32_t, size);
    KELTO_FIELD(public, FontStyle, style);
    KELTO_FIELD(internal, int32_t, lastUsedFrame);
    KELTO_FIELD(public, bool, flipped);
};
static_assert(sizeof(CharacterInfo) == 56, "the engine's glyph record");
} // namespace KeltoEngine

KELTO_VALUE_TYPE(KeltoEngine::FontStyle)
KELTO_VALUE_TYPE(KeltoEngine::TextAnchor)
