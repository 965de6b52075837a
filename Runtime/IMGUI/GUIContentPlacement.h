#pragma once
// Where a style puts a content's image and text inside its content
// rectangle: by image position (0 image left of the text, 1 above, 2 image
// only, 3 text only) and by the alignment's column and row. Positions are
// snapped to whole units.

#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Math/Vector2f.h"

#include <cstdint>

struct GUIContentPlacement
{
    Rectf imageRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    Rectf textRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    Vector2f needed = Vector2f(0.0f, 0.0f);
};

// content: the content rectangle; image and text: their natural sizes;
// offset: the style's content offset; anchor 0-8.
GUIContentPlacement PlaceGUIContent(const Rectf& content, const Vector2f& image, const Vector2f& text,
                                    int32_t imagePosition, int32_t anchor, const Vector2f& offset);
