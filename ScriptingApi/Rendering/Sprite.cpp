/*
 * Reads sprite geometry from the engine through two shapes of internal call. Rectangles, the
 * border and the minimum size are written by the engine into a local script value lent to it as
 * the engine's type; texture coordinates and padding come back by value and are copied by
 * AsManaged. DataUtility is static, so it passes the sprite as an argument where Sprite passes
 * itself.
 */
#include "ScriptingApi/Rendering/Sprite.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Rendering/RenderingCalls_Local.h"
#include "ScriptingApi/Rendering/Texture2D.h"

namespace KeltoEngine
{
namespace
{
using SpriteUV = Vector4f (*)(System::Object*);

// Copies by component, so unlike the AsEngine calls it does not depend on the two types sharing a
// layout.
Vector4 AsManaged(const Vector4f& v) { return Vector4(v.x, v.y, v.z, v.w); }
} // namespace

Rect Sprite::get_rect()
{
    Rect value;
    // The engine writes straight into value through the Rectf pointer, which relies on the equal
    // sizes asserted in RenderingCalls_Local.h.
    KELTO_ICALL(void (*)(System::Object*, Rectf*), "KeltoEngine.Sprite::INTERNAL_get_rect(KeltoEngine.Rect&)")(
        this, AsEngine<Rectf>(&value));
    return value;
}

Rect Sprite::get_textureRect()
{
    Rect value;
    KELTO_ICALL(void (*)(System::Object*, Rectf*), "KeltoEngine.Sprite::INTERNAL_get_textureRect(KeltoEngine.Rect&)")(
        this, AsEngine<Rectf>(&value));
    return value;
}

Vector4 Sprite::get_border()
{
    Vector4 value;
    // The components arrive in the engine's order and are not rearranged, so x is the left border
    // and w the top.
    KELTO_ICALL(void (*)(System::Object*, Vector4f*), "KeltoEngine.Sprite::INTERNAL_get_border(KeltoEngine.Vector4&)")(
        this, AsEngine<Vector4f>(&value));
    return value;
}

float Sprite::get_pixelsPerUnit() { return KELTO_ICALL(FloatGetter, "KeltoEngine.Sprite::get_pixelsPerUnit()")(this); }

Ref<Texture2D> Sprite::get_texture()
{
    return EngineResult<Texture2D>(KELTO_ICALL(ObjectGetter, "KeltoEngine.Sprite::get_texture()")(this));
}

namespace Sprites
{
Vector4 DataUtility::GetInnerUV(Ref<Sprite> sprite)
{
    return AsManaged(
        KELTO_ICALL(SpriteUV, "KeltoEngine.Sprites.DataUtility::GetInnerUV(KeltoEngine.Sprite)")(sprite.Get()));
}

Vector4 DataUtility::GetOuterUV(Ref<Sprite> sprite)
{
    return AsManaged(
        KELTO_ICALL(SpriteUV, "KeltoEngine.Sprites.DataUtility::GetOuterUV(KeltoEngine.Sprite)")(sprite.Get()));
}

Vector4 DataUtility::GetPadding(Ref<Sprite> sprite)
{
    // SpriteUV describes only the shape of the call; the four numbers here are margins, not
    // texture coordinates.
    return AsManaged(
        KELTO_ICALL(SpriteUV, "KeltoEngine.Sprites.DataUtility::GetPadding(KeltoEngine.Sprite)")(sprite.Get()));
}

Vector2 DataUtility::GetMinSize(Ref<Sprite> sprite)
{
    // Filled by the engine with the border sums: a border of left 3, bottom 5, right 4, top 6
    // gives (3 + 4, 5 + 6) = (7, 11).
    Vector2 value;
    KELTO_ICALL(void (*)(System::Object*, Vector2f*),
                "KeltoEngine.Sprites.DataUtility::Internal_GetMinSize(KeltoEngine.Sprite,KeltoEngine.Vector2&)")(
        sprite.Get(), AsEngine<Vector2f>(&value));
    return value;
}
} // namespace Sprites
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Sprite, "KeltoEngine", "KeltoEngine", "Sprite") {}
// The nested namespace is given in dotted form, the same prefix that the DataUtility call
// signatures use.
KELTO_REGISTER_CLASS(KeltoEngine::Sprites::DataUtility, "KeltoEngine", "KeltoEngine.Sprites", "DataUtility") {}
