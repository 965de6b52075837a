#pragma once
// KeltoEngine.Gradient: a colour over normalized time 0..1 from up to eight
// colour keys and, independently, up to eight alpha keys, held in native
// gradient data (created by the constructor, released by the finaliser).
// Keys are stored as the engine stores them: 8-bit channels, 16-bit times,
// sorted by time. Evaluate interpolates each channel linearly between its
// neighbouring keys and holds the end keys' values outside them.
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Color.h"

namespace KeltoEngine
{
using Aotrun::Ref;

struct GradientColorKey
{
    KELTO_VALUE_STRUCT(GradientColorKey)
    KELTO_FIELD(public, Color, color);
    KELTO_FIELD(public, float, time);

    KELTO_CTOR(public, (Color col, float t));
};
static_assert(sizeof(GradientColorKey) == 20);

struct GradientAlphaKey
{
    KELTO_VALUE_STRUCT(GradientAlphaKey)
    KELTO_FIELD(public, float, alpha);
    KELTO_FIELD(public, float, time);

    KELTO_CTOR(public, (float a, float t));
};
static_assert(sizeof(GradientAlphaKey) == 8);

class Gradient : public System::Object
{
    KELTO_MANAGED_CLASS(Gradient, System::Object)

    KELTO_FIELD(internal, void*, m_Ptr);

    void ctor();

    // The colour at time (clamped to 0..1).
    KELTO_METHOD(public, Color, Evaluate, (float time));
    // Alpha of the keys read back is 1.
    KELTO_METHOD(public, Ref<Aotrun::Array<GradientColorKey>>, get_colorKeys, ());
    KELTO_METHOD(public, void, set_colorKeys, (Ref<Aotrun::Array<GradientColorKey>> value));
    KELTO_METHOD(public, Ref<Aotrun::Array<GradientAlphaKey>>, get_alphaKeys, ());
    KELTO_METHOD(public, void, set_alphaKeys, (Ref<Aotrun::Array<GradientAlphaKey>> value));
    // Replaces both key sets. More than eight keys of a kind raise
    // ArgumentException; one key stands for the whole range; none (or null)
    // keeps white or opaque.
    KELTO_METHOD(public, void, SetKeys,
                 (Ref<Aotrun::Array<GradientColorKey>> colorKeys, Ref<Aotrun::Array<GradientAlphaKey>> alphaKeys));

protected:
    void Finalize() override;

private:
    void Init();
    void Cleanup();
};
} // namespace KeltoEngine
