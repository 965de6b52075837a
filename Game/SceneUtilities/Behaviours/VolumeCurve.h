#pragma once
// Game.VolumeCurve: a volume setting as the player sees it (0..1, a slider
// position) against the linear gain the engine takes, on a power curve:
// each quartering of the setting is a factor of 10 in gain (0.5 gives about
// 0.316, 0.25 gives 0.1). Settings are clamped to 0..1 before the curve.
// Thread: main thread only.

#include "ScriptingApi/Audio/AudioSource.h"

namespace Game
{
using namespace Aotrun;

class VolumeCurve : public System::Object
{
    KELTO_MANAGED_CLASS(VolumeCurve, System::Object)

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        // log4(10), rounded once to float.
        KELTO_FIELD(public, float, exponent);
        // 1 / exponent.
        KELTO_FIELD(public, float, inverse);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    KELTO_METHOD(public_static, float, GetSourceVolume, (Ref<KeltoEngine::AudioSource> source));
    // The gain set on the source.
    KELTO_METHOD(public_static, float, SetSourceVolume, (Ref<KeltoEngine::AudioSource> source, float setting));
    KELTO_METHOD(public_static, float, GetMasterVolume, ());
    KELTO_METHOD(public_static, void, SetMasterVolume, (float setting));
};
} // namespace Game
