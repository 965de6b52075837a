#pragma once
// The vertex record text layout writes: the layout of the scripting value
// type UIVertex (60 bytes). The layout writes position, colour and uv0; the
// other fields keep what the caller put in the buffer.

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Math/Vector4f.h"

#include <cstddef>

struct TextVertex
{
    Vector3f position;
    Vector3f normal;
    Color32 color;
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;
};

static_assert(sizeof(TextVertex) == 60 && offsetof(TextVertex, color) == 24 && offsetof(TextVertex, uv0) == 28 &&
              offsetof(TextVertex, tangent) == 44);
