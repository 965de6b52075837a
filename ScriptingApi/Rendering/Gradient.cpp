// The gradient over its native data: every member is an internal call.
#include "ScriptingApi/Rendering/Gradient.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Rendering/RenderingCalls_Local.h"

namespace KeltoEngine
{
namespace
{
using GradientKeysCall = void (*)(System::Object*, System::Array*, System::Array*);
} // namespace

void GradientColorKey::ctor(Color col, float t)
{
    color = col;
    time = t;
}

void GradientAlphaKey::ctor(float a, float t)
{
    alpha = a;
    time = t;
}

// Creates the native data the other members work on, so it has to run before any of them.
void Gradient::ctor() { Init(); }

void Gradient::Init() { KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.Gradient::Init()")(this); }

void Gradient::Cleanup() { KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.Gradient::Cleanup()")(this); }

void Gradient::Finalize()
{
    // The base finaliser runs even when Cleanup throws.
    try
    {
        Cleanup();
    }
    catch (...)
    {
        // C++ has no finally, so the base call appears on both paths; the rethrow then passes on
        // the original exception.
        System::Object::Finalize();
        throw;
    }
    // Placed outside the try: were it inside, an exception from the base finaliser would make the
    // handler run it a second time.
    System::Object::Finalize();
}

Color Gradient::Evaluate(float time)
{
    const ColorRGBA color = KELTO_ICALL(ColorRGBA (*)(System::Object*, float),
                                        "KeltoEngine.Gradient::Evaluate(System.Single)")(this, time);
    // Copied channel by channel, so this step doesn't depend on the two colour types sharing a
    // layout.
    return Color(color.r, color.g, color.b, color.a);
}

Ref<Aotrun::Array<GradientColorKey>> Gradient::get_colorKeys()
{
    return EngineArrayResult<GradientColorKey>(KELTO_ICALL(ArrayGetter, "KeltoEngine.Gradient::get_colorKeys()")(this));
}

Ref<Aotrun::Array<GradientAlphaKey>> Gradient::get_alphaKeys()
{
    return EngineArrayResult<GradientAlphaKey>(KELTO_ICALL(ArrayGetter, "KeltoEngine.Gradient::get_alphaKeys()")(this));
}

// SetKeys replaces both sets, so the current alpha keys are read back and passed in again to
// survive. To change both kinds, one SetKeys call avoids these extra reads.
void Gradient::set_colorKeys(Ref<Aotrun::Array<GradientColorKey>> value) { SetKeys(value, get_alphaKeys()); }

// The mirror case: the colour keys make the round trip through the engine.
void Gradient::set_alphaKeys(Ref<Aotrun::Array<GradientAlphaKey>> value) { SetKeys(get_colorKeys(), value); }

void Gradient::SetKeys(Ref<Aotrun::Array<GradientColorKey>> colorKeys, Ref<Aotrun::Array<GradientAlphaKey>> alphaKeys)
{
    // Both arrays go in a single call, each passed as a plain System::Array pointer; the element
    // types appear only in the signature text.
    KELTO_ICALL(GradientKeysCall, "KeltoEngine.Gradient::SetKeys(KeltoEngine.GradientColorKey[],"
                                  "KeltoEngine.GradientAlphaKey[])")(this, AsArray(colorKeys), AsArray(alphaKeys));
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::GradientColorKey, "KeltoEngine", "KeltoEngine", "GradientColorKey") {}
KELTO_REGISTER_CLASS(KeltoEngine::GradientAlphaKey, "KeltoEngine", "KeltoEngine", "GradientAlphaKey") {}
KELTO_REGISTER_CLASS(KeltoEngine::Gradient, "KeltoEngine", "KeltoEngine", "Gradient") {}
