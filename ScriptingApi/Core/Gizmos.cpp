/*
 * Hands each gizmo request to the engine through an internal call bound by its full signature.
 * Vectors, colors and matrices arrive by value and are passed on as pointers to the engine's own
 * math types, which depends on both sides sharing one memory layout. Nothing is stored here: color
 * and matrix go straight to the engine.
 */
#include "ScriptingApi/Core/Gizmos.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Math/EngineMath_Local.h"

#include "Runtime/Core/Math/ColorRGBA.h"

namespace KeltoEngine
{
namespace
{
using GizmoSegment = void (*)(const Vector3f*, const Vector3f*);
} // namespace

void Gizmos::DrawLine(Vector3 from, Vector3 to)
{
    KELTO_ICALL(GizmoSegment,
                "KeltoEngine.Gizmos::INTERNAL_CALL_DrawLine(KeltoEngine.Vector3&,KeltoEngine.Vector3&)")(
        AsEngine<Vector3f>(&from), AsEngine<Vector3f>(&to));
}

void Gizmos::DrawWireCube(Vector3 center, Vector3 size)
{
    KELTO_ICALL(GizmoSegment,
                "KeltoEngine.Gizmos::INTERNAL_CALL_DrawWireCube(KeltoEngine.Vector3&,KeltoEngine.Vector3&)")(
        AsEngine<Vector3f>(&center), AsEngine<Vector3f>(&size));
}

// The signature's boolean is fixed to true, so scripts cannot choose it.
void Gizmos::DrawIcon(Vector3 center, Ref<System::String> name)
{
    KELTO_ICALL(void (*)(const Vector3f*, System::String*, bool),
                "KeltoEngine.Gizmos::INTERNAL_CALL_DrawIcon(KeltoEngine.Vector3&,System.String,System.Boolean)")(
        AsEngine<Vector3f>(&center), name.Get(), true);
}

// The pointer refers to the parameter's own copy, so it is valid just until the call returns.
void Gizmos::set_color(Color value)
{
    KELTO_ICALL(void (*)(const ColorRGBA*), "KeltoEngine.Gizmos::INTERNAL_set_color(KeltoEngine.Color&)")(
        AsEngine<ColorRGBA>(&value));
}

void Gizmos::set_matrix(Matrix4x4 value)
{
    KELTO_ICALL(void (*)(const Matrix4x4f*), "KeltoEngine.Gizmos::INTERNAL_set_matrix(KeltoEngine.Matrix4x4&)")(
        AsEngine<Matrix4x4f>(&value));
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Gizmos, "KeltoEngine", "KeltoEngine", "Gizmos") { c.Sealed(); }
