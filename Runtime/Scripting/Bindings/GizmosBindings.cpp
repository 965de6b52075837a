// Internal calls of KeltoEngine.Gizmos: the player draws no editor aids.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Objects/ScriptingFwd.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Vector3f.h"

namespace
{
// The parameters are unnamed and never read, so any pointer, null included, has no effect here.
void Gizmos_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube(const Vector3f*, const Vector3f*) {}
// The icon name is not even converted from its managed string.
void Gizmos_CUSTOM_INTERNAL_CALL_DrawIcon(const Vector3f*, ScriptingStringPtr, bool) {}
// The colour is not stored, so a later draw call cannot depend on it; the same holds for the
// matrix below.
void Gizmos_CUSTOM_INTERNAL_set_color(const ColorRGBA*) {}
void Gizmos_CUSTOM_INTERNAL_set_matrix(const Matrix4x4f*) {}
} // namespace

// Registered although the bodies are empty, so that scripts calling these methods reach a native
// function and simply return.
KELTO_REGISTER_ICALL(Gizmos, INTERNAL_CALL_DrawLine, Gizmos_CUSTOM_INTERNAL_CALL_DrawLine)
KELTO_REGISTER_ICALL(Gizmos, INTERNAL_CALL_DrawWireCube, Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube)
KELTO_REGISTER_ICALL(Gizmos, INTERNAL_CALL_DrawIcon, Gizmos_CUSTOM_INTERNAL_CALL_DrawIcon)
KELTO_REGISTER_ICALL(Gizmos, INTERNAL_set_color, Gizmos_CUSTOM_INTERNAL_set_color)
KELTO_REGISTER_ICALL(Gizmos, INTERNAL_set_matrix, Gizmos_CUSTOM_INTERNAL_set_matrix)
