/*
 * Forwards the length query to an engine internal call and passes sample blocks and positions on
 * to the script's delegates, where these are set.
 */
#include "ScriptingApi/Audio/AudioClip.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
float AudioClip::get_length()
{
    return KELTO_ICALL(float (*)(System::Object*), "KeltoEngine.AudioClip::get_length()")(this);
}

// The reader writes into the caller's own managed array, so nothing is returned; with no reader
// set, the array keeps its contents.
void AudioClip::InvokePCMReaderCallback(Aotrun::Ref<Aotrun::Array<float>> data)
{
    if (pcmReader)
        pcmReader->Invoke(data);
}

void AudioClip::InvokePCMSetPositionCallback(int32_t position)
{
    if (pcmSetPosition)
        pcmSetPosition->Invoke(position);
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::PCMReaderCallback, "KeltoEngine", "KeltoEngine", "AudioClip/PCMReaderCallback") {}
KELTO_REGISTER_CLASS(KeltoEngine::PCMSetPositionCallback, "KeltoEngine", "KeltoEngine",
                     "AudioClip/PCMSetPositionCallback") {}
KELTO_REGISTER_CLASS(KeltoEngine::AudioClip, "KeltoEngine", "KeltoEngine", "AudioClip") {}
