#pragma once
// AudioListener (class 81): the ears of the scene. Each update gives the
// kit's listener 0 its position, velocity and orientation; its game object's
// filter components sit on the FX_IgnoreVol group, so they process every
// source that does not bypass listener effects. The listener added to the
// manager last is the one sources measure their distance from.
//
// Thread: main thread only.

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioList.h"

#include "Runtime/Core/Math/Vector3f.h"

class AudioListener : public AudioBehaviour
{
    KELTO_DECLARE_OBJECT(AudioListener, AudioBehaviour)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    AudioListener(MemLabel label, ObjectCreationMode mode);
    ~AudioListener() override;

    // Installs the "OnDidAddComponent" handler (attaches the filters again).
    static void InitializeClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
    void AddToManager() override;
    void RemoveFromManager() override;

    // Detaches each filter unit of the game object and adds it to FX_IgnoreVol.
    void ApplyFilters();
    // Kit shutdown: the units go, a restart makes them again.
    void ReleaseFilters();

    // World position at the last update.
    const Vector3f& GetPosition() const { return m_LastPosition; }
    AudioListNode<AudioListener>& GetNode() { return m_Node; }

private:
    void UpdateStep() override;

    Vector3f m_LastPosition = Vector3f(0, 0, 0);
    AudioListNode<AudioListener> m_Node{this};
};
