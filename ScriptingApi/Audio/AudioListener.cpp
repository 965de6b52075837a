/*
 * Forwards the master volume and pause to engine internal calls, which take no object because both
 * values are static.
 */
#include "ScriptingApi/Audio/AudioListener.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
float AudioListener::get_volume() { return KELTO_ICALL(float (*)(), "KeltoEngine.AudioListener::get_volume()")(); }

void AudioListener::set_volume(float value)
{
    // The cast has to agree with the managed signature in the name: float for System.Single.
    KELTO_ICALL(void (*)(float), "KeltoEngine.AudioListener::set_volume(System.Single)")(value);
}

bool AudioListener::get_pause() { return KELTO_ICALL(bool (*)(), "KeltoEngine.AudioListener::get_pause()")(); }

void AudioListener::set_pause(bool value)
{
    KELTO_ICALL(void (*)(bool), "KeltoEngine.AudioListener::set_pause(System.Boolean)")(value);
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::AudioListener, "KeltoEngine", "KeltoEngine", "AudioListener") {}
