#pragma once
// KeltoEngine.AudioListener: the component sources are heard from, and the
// global (master) volume and pause of all audio.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Behaviour.h"

namespace KeltoEngine
{
class AudioListener : public Behaviour
{
    KELTO_MANAGED_CLASS(AudioListener, Behaviour)

    KELTO_METHOD(public_static, float, get_volume, ());
    KELTO_METHOD(public_static, void, set_volume, (float value));
    KELTO_METHOD(public_static, bool, get_pause, ());
    // Pauses or resumes everything.
    KELTO_METHOD(public_static, void, set_pause, (bool value));
};
} // namespace KeltoEngine
