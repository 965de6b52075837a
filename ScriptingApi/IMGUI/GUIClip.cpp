// The internal calls take the engine's math types, laid out as the managed
// ones (checked below).
#include "ScriptingApi/IMGUI/GUIClip.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Math/Vector2f.h"

#include <bit>

namespace KeltoEngine
{
// These compare sizes only. A field moved in one type of a pair still compiles and mixes up
// values, so change both sides together.
static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f));
static_assert(sizeof(Rect) == sizeof(Rectf));
static_assert(sizeof(Vector2) == sizeof(Vector2f));

void GUIClip::Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
{
    // The internal call takes these three by pointer, so each needs a local that lives through the
    // call; resetOffset goes by value.
    Rectf rect = std::bit_cast<Rectf>(screenRect);
    Vector2f scroll = std::bit_cast<Vector2f>(scrollOffset);
    Vector2f render = std::bit_cast<Vector2f>(renderOffset);
    KELTO_ICALL(void (*)(const Rectf*, const Vector2f*, const Vector2f*, bool),
                "KeltoEngine.GUIClip::INTERNAL_CALL_Push(KeltoEngine.Rect&,KeltoEngine.Vector2&,"
                "KeltoEngine.Vector2&,System.Boolean)")(&rect, &scroll, &render, resetOffset);
}

void GUIClip::Pop() { KELTO_ICALL(void (*)(), "KeltoEngine.GUIClip::Pop()")(); }

Vector2 GUIClip::Unclip(Vector2 pos)
{
    Vector2 copy = pos;
    // Unclip_Vector2 writes its result over its argument, so the local holds the value to return.
    Unclip_Vector2(copy);
    return copy;
}

void GUIClip::Unclip_Vector2(Vector2& pos)
{
    Vector2f point = std::bit_cast<Vector2f>(pos);
    // The engine writes the result back into point; without the cast that follows, pos would keep
    // its old value.
    KELTO_ICALL(void (*)(Vector2f*), "KeltoEngine.GUIClip::INTERNAL_CALL_Unclip_Vector2(KeltoEngine.Vector2&)")(&point);
    pos = std::bit_cast<Vector2>(point);
}

Matrix4x4 GUIClip::GetMatrix()
{
    return std::bit_cast<Matrix4x4>(KELTO_ICALL(Matrix4x4f (*)(), "KeltoEngine.GUIClip::GetMatrix()")());
}

void GUIClip::SetMatrix(Matrix4x4 m)
{
    const Matrix4x4f matrix = std::bit_cast<Matrix4x4f>(m);
    KELTO_ICALL(void (*)(const Matrix4x4f*),
                "KeltoEngine.GUIClip::INTERNAL_CALL_SetMatrix(KeltoEngine.Matrix4x4&)")(&matrix);
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::GUIClip, "KeltoEngine", "KeltoEngine", "GUIClip")
{
    // Abstract and sealed together are how a C# static class appears in metadata: no instances and
    // no subclasses.
    c.Abstract();
    c.Sealed();
}
