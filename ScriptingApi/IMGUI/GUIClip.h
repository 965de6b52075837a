#pragma once
// KeltoEngine.GUIClip: the managed access to the clip stack and GUI matrix of
// the running GUI pass. Groups and scroll views push a rectangle whose
// top-left becomes the origin of the controls inside it (shifted by a scroll
// offset and cut at its edges) and pop it when they end. Misuse (pushing
// outside a pass, popping the base clip, a matrix that cannot be inverted)
// is logged by the engine and changes nothing.
//
// Thread: main thread only, inside GUI passes.

#include "ScriptingApi/Math/Matrix4x4.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class GUIClip : public System::Object
{
    KELTO_MANAGED_CLASS(GUIClip, System::Object)

public:
    KELTO_METHOD(internal_static, void, Push,
                 (Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset));
    KELTO_METHOD(internal_static, void, Pop, ());
    // A point of the innermost clip in GUI screen coordinates; (0, 0)
    // outside a pass.
    KELTO_METHOD(public_static, Vector2, Unclip, (Vector2 pos));
    KELTO_METHOD(internal_static, Matrix4x4, GetMatrix, ());
    KELTO_METHOD(internal_static, void, SetMatrix, (Matrix4x4 m));

private:
    // Converts pos in place (C#'s ref parameter; not reflected).
    static void Unclip_Vector2(Vector2& pos);
};
} // namespace KeltoEngine
