#pragma once
// AudioReverbZone (class 167): a kit 3D reverb in the scene: a sphere at the
// zone's position whose reverb applies fully inside m_MinDistance and fades
// out towards m_MaxDistance, with the properties of one of the 27 presets
// or, for preset 27 (user), the zone's own fields.
//
// Thread: main thread only.

#include "Runtime/Audio/AudioList.h"

#include "Runtime/Objects/Behaviour.h"

#include "Platform/AudioKit/AudioKitTypes.h"

#include <cstdint>

class AudioReverbZone : public Behaviour
{
    KELTO_DECLARE_OBJECT(AudioReverbZone, Behaviour)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // Minimum 10, maximum 15, preset 1 applied.
    AudioReverbZone(MemLabel label, ObjectCreationMode mode);
    // Releases the reverb.
    ~AudioReverbZone() override;

    void AwakeAfterLoad(AwakeMode mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // Position and distances to the reverb.
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The preset's record (0-26), else the user record from the fields.
    FMOD_REVERB_PROPERTIES GetProperties() const;
    // The current preset's values into the fields; m_RoomRolloffFactor := 0.
    void ApplyPreset();
    // Position, distances and properties to the reverb, when it exists.
    void UpdateReverb();
    // Kit shutdown.
    void ReleaseReverb();
    // Kit restart: the reverb is made again for a zone in the manager's list.
    void CreateReverb();
    AudioKit::Reverb* GetKitReverb() const { return m_KitReverb; }
    AudioListNode<AudioReverbZone>& GetNode() { return m_Node; }

    float m_MinDistance = 10;
    float m_MaxDistance = 15;
    int32_t m_ReverbPreset = 1;
    int32_t m_Room = 0;
    int32_t m_RoomHF = 0;
    float m_DecayTime = 1;
    float m_DecayHFRatio = 0.5f;
    int32_t m_Reflections = 0;
    float m_ReflectionsDelay = 0;
    int32_t m_Reverb = 0;
    float m_ReverbDelay = 0;
    float m_HFReference = 5000;
    float m_RoomRolloffFactor = 0;
    float m_Diffusion = 100;
    float m_Density = 100;
    float m_LFReference = 250;
    int32_t m_RoomLF = 0;

private:
    AudioKit::Reverb* m_KitReverb = nullptr;
    AudioListNode<AudioReverbZone> m_Node{this};
};
