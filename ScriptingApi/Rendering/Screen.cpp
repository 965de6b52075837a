// Screen and Graphics: each member resolves its internal call once, by full
// signature.
#include "ScriptingApi/Rendering/Graphics.h"
#include "ScriptingApi/Rendering/Screen.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Rendering/RenderingCalls_Local.h"

#include "Runtime/PlatformServices/ScreenResolution.h"
#include "Runtime/Scripting/RenderingBindings/DrawTextureArguments.h"

namespace KeltoEngine
{
using Aotrun::Ref;

// The Screen members are static, so these calls take no object and the instance getter aliases do
// not fit them.
int32_t Screen::get_width() { return KELTO_ICALL(int32_t (*)(), "KeltoEngine.Screen::get_width()")(); }
int32_t Screen::get_height() { return KELTO_ICALL(int32_t (*)(), "KeltoEngine.Screen::get_height()")(); }
float Screen::get_dpi() { return KELTO_ICALL(float (*)(), "KeltoEngine.Screen::get_dpi()")(); }

ScreenOrientation Screen::get_orientation()
{
    // The cast does not check the range, so the engine's numbers must stay in step with the
    // enumeration: 3 comes out as LandscapeLeft.
    return static_cast<ScreenOrientation>(KELTO_ICALL(int32_t (*)(), "KeltoEngine.Screen::get_orientation()")());
}

Resolution Screen::get_currentResolution()
{
    // ::Resolution is the engine's struct and the unqualified name is the script record. Equal
    // size does not prove equal field order, so a change to either struct must be repeated in the
    // other.
    static_assert(sizeof(::Resolution) == sizeof(Resolution));
    return std::bit_cast<Resolution>(
        KELTO_ICALL(::Resolution (*)(), "KeltoEngine.Screen::get_currentResolution()")());
}

Ref<Aotrun::Array<Resolution>> Screen::get_resolutions()
{
    // The element type named here is the script record, so the engine's array must hold elements
    // of that same layout.
    return EngineArrayResult<Resolution>(KELTO_ICALL(System::Array * (*)(), "KeltoEngine.Screen::get_resolutions()")());
}

void Screen::set_showCursor(bool value)
{
    KELTO_ICALL(void (*)(bool), "KeltoEngine.Screen::set_showCursor(System.Boolean)")(value);
}

// The arguments arrive by value, so the address handed to the engine points at this call's own
// copy and is good only until the method returns.
void Graphics::DrawTexture(InternalDrawTextureArguments arguments)
{
    static_assert(sizeof(ScriptingDrawTextureArguments) == sizeof(InternalDrawTextureArguments));
    // material is the last field, so a shift in the fields before it tends to show here: the
    // colour starts at 56, pointer alignment puts material at 64, and its 8 bytes bring the record
    // to 72.
    static_assert(offsetof(ScriptingDrawTextureArguments, material) == offsetof(InternalDrawTextureArguments, material));
    // The & in the signature marks a by-reference parameter, which is why a pointer is passed and
    // not the record.
    KELTO_ICALL(void (*)(const ScriptingDrawTextureArguments*),
                "KeltoEngine.Graphics::DrawTexture(KeltoEngine.InternalDrawTextureArguments&)")(
        reinterpret_cast<const ScriptingDrawTextureArguments*>(&arguments));
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Screen, "KeltoEngine", "KeltoEngine", "Screen") {}
KELTO_REGISTER_CLASS(KeltoEngine::Graphics, "KeltoEngine", "KeltoEngine", "Graphics") {}
