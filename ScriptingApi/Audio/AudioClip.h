#pragma once
// KeltoEngine.AudioClip: a sound asset. Its length comes from the engine;
// the two callbacks serve clips whose samples a script supplies (the engine
// calls the invokers on the mixing thread; nothing in this system makes such
// clips yet, so the fields stay null unless the engine sets them).
//
// Thread: main thread, except the two invokers (the mixing thread).

#include "ScriptingApi/Core/Object.h"

#include "Platform/Aotrun/System/Delegate.h"

namespace KeltoEngine
{
class PCMReaderCallback final : public Aotrun::DelegateImpl<PCMReaderCallback, void(Aotrun::Ref<Aotrun::Array<float>>)>
{
    KELTO_MANAGED_CLASS(PCMReaderCallback, System::MulticastDelegate)
};

class PCMSetPositionCallback final : public Aotrun::DelegateImpl<PCMSetPositionCallback, void(int32_t)>
{
    KELTO_MANAGED_CLASS(PCMSetPositionCallback, System::MulticastDelegate)
};

class AudioClip : public Object
{
    KELTO_MANAGED_CLASS(AudioClip, Object)

    KELTO_FIELD(private, Aotrun::Ref<PCMReaderCallback>, pcmReader);
    KELTO_FIELD(private, Aotrun::Ref<PCMSetPositionCallback>, pcmSetPosition);

    // Seconds; 0 while the clip has no sound.
    KELTO_METHOD(public, float, get_length, ());
    // Called by the engine: the reader fills data when one is set.
    KELTO_METHOD(private, void, InvokePCMReaderCallback, (Aotrun::Ref<Aotrun::Array<float>> data));
    KELTO_METHOD(private, void, InvokePCMSetPositionCallback, (int32_t position));

public:
    // What the engine sets on clips it makes with script callbacks.
    void SetCallbacks(Aotrun::Ref<PCMReaderCallback> reader, Aotrun::Ref<PCMSetPositionCallback> setPosition)
    {
        pcmReader = reader;
        pcmSetPosition = setPosition;
    }
};
} // namespace KeltoEngine
