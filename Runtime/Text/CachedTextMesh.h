#pragma once
// Cached text meshes: a text shown every frame with the same settings is laid
// out once (TextLayoutGenerator) into a hidden Mesh that text meshes, GUI text
// and GUI styles place and draw. Entries not used for more than 5 frames go
// at the per-frame collection; everything goes at a flush (a dynamic font's
// glyph texture was rebuilt, assets unloaded, shutdown).
//
// Layout space (y down, first line's top at 0); users flip it. Main thread only.

#include "Runtime/Text/UTF16String.h"

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstddef>
#include <cstdint>

class Font;
class Mesh;
struct ChannelBindings;

struct CachedTextMesh
{
    // Key.
    float wrapWidth = 0;   // 0: no wrapping
    int32_t anchor = 0;    // 0-8, row by row from upper left
    int32_t alignment = 0; // 0 left, 1 centre, 2 right
    float lineSpacing = 1;
    float tabSize = 4;
    bool richText = false;
    int32_t fontID = 0;
    int32_t fontSize = 0;  // 0 for a font that is not dynamic
    int32_t fontStyle = 0; // 0 for a font that is not dynamic
    Color32 color{255, 255, 255, 255};
    bool pixelCorrect = false;
    UTF16String text;

    // Built.
    Rectf extents{0, 0, 0, 0}; // of the laid-out block
    int32_t meshID = 0;        // hidden runtime mesh, owned
    DynamicArray<Vector2f> cursorPositions; // per character index and the end
    int32_t lastUsedFrame = 0;

    // The owned mesh, or null (never built or destroyed elsewhere).
    Mesh* GetMesh() const;
    // Where the block's origin goes so that it sits in rect by the anchor.
    Vector2f GetAnchorOffset(const Rectf& rect) const;
    // The cursor before character index (clamped to 0..length) plus the anchor offset.
    Vector2f GetCursorPosition(const Rectf& rect, int32_t index) const;
    // Draws the mesh through the device's dynamic vertex buffer; marks the entry used.
    void Draw(const ChannelBindings& channels);
};

// The entry with these settings, built on a miss; never null, valid until the
// next collection or flush. A null font means the built-in "Arial.ttf".
// anchor 9 matches any anchor and alignment; alignment 3 takes the anchor's column.
CachedTextMesh* GetCachedTextMesh(const UTF16String& text, Font* font, int32_t anchor, int32_t alignment,
                                  bool richText, bool pixelCorrect, Color32 color, int32_t fontSize, float wrapWidth,
                                  float tabSize, float lineSpacing, int32_t fontStyle);

// A runtime mesh for generated text: runtime ID, defaults, woken, hide flags 13.
Mesh* NewHiddenTextMesh();

namespace TextMeshCache
{
// Destroys the entries not used for more than 5 frames (once per frame).
void GarbageCollect();
// Destroys every entry.
void Flush();
size_t GetEntryCount();
// The frame count entries are aged by (the time manager's, 0 without one);
// tests install their own. Null restores the default.
void SetFrameCountSource(int32_t (*source)());
int32_t GetFrameCount();
// The font a null font stands for: the built-in "Arial.ttf", looked up once
// and kept (null when it does not exist).
Font* GetDefaultFont();
// Replaces that font; null restores the built-in one.
void SetDefaultFont(Font* font);
} // namespace TextMeshCache
