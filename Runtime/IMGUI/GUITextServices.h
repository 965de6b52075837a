#pragma once
// What the GUI styles need of the text system: the laid-out extents of a
// text, drawing it, and a cursor position. The text-mesh cache fills the
// table when it starts; while an entry is null, text measures as empty and
// draws nothing. Main thread only.

#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Math/Vector2f.h"

#include <cstdint>

class Font;
struct CachedTextMesh;
struct UTF16String;

struct GUITextRequest
{
    const UTF16String* text = nullptr;
    Font* font = nullptr;
    int32_t anchor = 0;    // 0-8, row by row from upper left
    int32_t alignment = 0; // 0 left, 1 centre, 2 right
    bool richText = true;
    bool pixelCorrect = true;
    uint32_t color = 0xFFFFFFFFu; // RGBA bytes, r in the lowest
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    float wrapWidth = 0.0f; // 0: no wrapping
    float tabSize = 16.0f;
    float lineSpacing = 1.0f;
};

struct GUITextServices
{
    // The laid-out text block's width and height; false when nothing is laid out.
    bool (*measure)(const GUITextRequest& request, Vector2f* extents) = nullptr;
    // Draws the text placed by its anchor inside textRect (clip coordinates)
    // with the GUI text material.
    void (*draw)(const GUITextRequest& request, const Rectf& textRect) = nullptr;
    // Position of the cursor before character index, text laid out in rect.
    bool (*cursorPosition)(const GUITextRequest& request, const Rectf& rect, int32_t index, Vector2f* position) = nullptr;
};

const GUITextServices& GetGUITextServices();
void SetGUITextServices(const GUITextServices& services);
// The table served by the cached text meshes and the GUI text material.
void InstallGUITextDrawing();
// The cached text mesh those services lay a request out in (built on a miss).
CachedTextMesh* LookUpGUIText(const GUITextRequest& request);
