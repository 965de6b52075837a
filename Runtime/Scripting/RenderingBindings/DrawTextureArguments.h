#pragma once
// The managed InternalDrawTextureArguments as the DrawTexture internal call
// reads it (same layout, checked on the managed side).

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/Rectf.h"

#include <cstdint>

namespace System
{
class Object;
}

struct ScriptingDrawTextureArguments
{
    Rectf screenRect;               // GUI screen pixels
    System::Object* texture;        // managed Texture or null
    Rectf sourceRect;               // normalised texture coordinates
    int32_t leftBorder, rightBorder, topBorder, bottomBorder; // texels; all 0: one quad
    Color32 color;
    System::Object* material;       // managed Material or null: the GUI default
};
