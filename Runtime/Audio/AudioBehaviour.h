#pragma once
// AudioBehaviour (class 180, abstract): the base of the audio components the
// audio manager updates (listener and source). No serialized fields; it
// chooses whether the component steps with the frame or with the fixed step.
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

    // Both decide the update kind the first time the component has a game
    // object (AudioManager::GetUpdateKind: the fixed step under a rigid body,
    // else the frame); Update then steps a frame-updated component,
    // FixedUpdate a fixed-step one.
    void Update() override;
    void FixedUpdate() override;
    // An AudioUpdateKind; kAudioUpdateUndecided until the first update.
    int32_t GetUpdateKind() const { return m_UpdateKind; }

protected:
    // One step of the component's 3D update.
    virtual void UpdateStep() = 0;

private:
    void EnsureUpdateKind();

    int32_t m_UpdateKind = 0;
};
