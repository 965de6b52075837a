#pragma once
// AudioBehaviour (class 180, abstract): the base of the audio components the
// audio manager updates (listener and source). No fields of its own.
//
// Thread: main thread only.

#include "Runtime/Objects/Behaviour.h"

class AudioBehaviour : public Behaviour
{
    KELTO_DECLARE_OBJECT(AudioBehaviour, Behaviour)

    AudioBehaviour(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
