/*
 * Keeps one kit reverb in step with a zone's stored values. GetProperties settles which values
 * count: a preset's table record wins, and the zone's own fields are used when the table has none
 * for the preset number. ApplyPreset copies that record back into the fields, and UpdateReverb
 * sends it to the kit along with the position and distances. The kit object is made on demand by
 * CreateReverb, survives disabling, and is freed by ReleaseReverb; while it is null the update
 * calls do nothing.
 */
#include "Runtime/Audio/AudioReverbZone.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/Audio_Local.h"
#include "Runtime/Audio/ReverbPresets.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include "Platform/AudioKit/AudioKit.h"

#include <algorithm>

namespace
{
template<class T>
void ClampZoneValue(T& value, T low, T high)
{
    value = std::min(std::max(value, low), high);
}
} // namespace

KELTO_IMPLEMENT_OBJECT(AudioReverbZone)

AudioReverbZone::AudioReverbZone(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) { ApplyPreset(); }

AudioReverbZone::~AudioReverbZone()
{
    ReleaseReverb();
    m_Node.Unlink();
}

template<class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the fields in a sequential stream, so a field moved
    // here would read another field's value from data already stored.
    Super::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(AudioReverbZone)

void AudioReverbZone::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_MinDistance = 10;
    m_MaxDistance = 15;
    // The number has to be set before ApplyPreset, which reads it to pick the record.
    m_ReverbPreset = 1;
    ApplyPreset();
}

void AudioReverbZone::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // The minimum is settled first because it is the floor of the maximum: -5 and -8 become 0 and
    // 0, while 20 and 15 become 20 and 20.
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    ClampZoneValue(m_Room, -10000, 0);
    ClampZoneValue(m_RoomHF, -10000, 0);
    ClampZoneValue(m_DecayTime, 0.1f, 20.0f);
    ClampZoneValue(m_DecayHFRatio, 0.1f, 2.0f);
    ClampZoneValue(m_Reflections, -10000, 1000);
    ClampZoneValue(m_ReflectionsDelay, 0.0f, 0.3f);
    ClampZoneValue(m_Reverb, -10000, 2000);
    ClampZoneValue(m_ReverbDelay, 0.0f, 0.1f);
    ClampZoneValue(m_HFReference, 1000.0f, 20000.0f);
    ClampZoneValue(m_RoomRolloffFactor, 0.0f, 10.0f);
    ClampZoneValue(m_Diffusion, 0.0f, 100.0f);
    ClampZoneValue(m_Density, 0.0f, 100.0f);
    ClampZoneValue(m_LFReference, 20.0f, 1000.0f);
    ClampZoneValue(m_RoomLF, -10000, 0);
}

FMOD_REVERB_PROPERTIES AudioReverbZone::GetProperties() const
{
    // A preset's record hides whatever the fields hold, including edits made since the last
    // ApplyPreset.
    if (const FMOD_REVERB_PROPERTIES* preset = GetReverbPreset(m_ReverbPreset))
        return *preset;
    FMOD_REVERB_PROPERTIES user;
    user.Instance = 0;
    // Members with no field behind them get constants. The reverse holds for m_RoomRolloffFactor,
    // which has no member here and so does not reach the kit through this record.
    user.Environment = -1;
    user.EnvDiffusion = 1.0f;
    user.Room = m_Room;
    user.RoomHF = m_RoomHF;
    user.RoomLF = m_RoomLF;
    user.DecayTime = m_DecayTime;
    user.DecayHFRatio = m_DecayHFRatio;
    user.DecayLFRatio = 1.0f;
    user.Reflections = m_Reflections;
    user.ReflectionsDelay = m_ReflectionsDelay;
    user.Reverb = m_Reverb;
    user.ReverbDelay = m_ReverbDelay;
    user.ModulationTime = 0.25f;
    user.ModulationDepth = 0.0f;
    user.HFReference = m_HFReference;
    user.LFReference = m_LFReference;
    user.Diffusion = m_Diffusion;
    user.Density = m_Density;
    user.Flags = 831;
    return user;
}

// For a user zone the record is built from the fields themselves, so the copy leaves them
// unchanged apart from the rolloff factor.
void AudioReverbZone::ApplyPreset()
{
    const FMOD_REVERB_PROPERTIES properties = GetProperties();
    m_Room = properties.Room;
    m_RoomHF = properties.RoomHF;
    m_RoomLF = properties.RoomLF;
    m_DecayTime = properties.DecayTime;
    m_DecayHFRatio = properties.DecayHFRatio;
    m_Reflections = properties.Reflections;
    m_ReflectionsDelay = properties.ReflectionsDelay;
    m_Reverb = properties.Reverb;
    m_ReverbDelay = properties.ReverbDelay;
    m_HFReference = properties.HFReference;
    m_LFReference = properties.LFReference;
    m_Diffusion = properties.Diffusion;
    m_Density = properties.Density;
    m_RoomRolloffFactor = 0;
}

void AudioReverbZone::UpdateReverb()
{
    if (!m_KitReverb)
        return;
    Update();
    const FMOD_REVERB_PROPERTIES properties = GetProperties();
    m_KitReverb->setProperties(&properties);
}

void AudioReverbZone::Update()
{
    if (!m_KitReverb)
        return;
    // A zone without a game object or transform is placed at the world origin.
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    const AudioKit::Vector3 position = ToKit(transform ? transform->GetPosition() : Vector3f(0, 0, 0));
    m_KitReverb->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
}

void AudioReverbZone::AwakeAfterLoad(AwakeMode mode)
{
    Behaviour::AwakeAfterLoad(mode);
    // Stored fields may disagree with the stored preset number; the preset wins before anything is
    // sent.
    ApplyPreset();
    UpdateReverb();
}

void AudioReverbZone::CreateReverb()
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioKit::System* system = manager ? manager->GetKitSystem() : nullptr;
    if (!system)
        return;
    // A reverb left from an earlier enable is reused. After a failure the pointer goes back to
    // null, since the other methods take non-null to mean a live reverb.
    if (!m_KitReverb &&
        !LogKitError(system->createReverb(&m_KitReverb), "Failed to create the reverb zone: ", GetInstanceID()))
        m_KitReverb = nullptr;
    if (!m_KitReverb)
        return;
    m_KitReverb->setActive(true);
    UpdateReverb();
    system->update();
}

void AudioReverbZone::AddToManager()
{
    // A failed creation does not keep the zone off the list, so a later CreateReverb can still
    // give it a reverb.
    CreateReverb();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddReverbZone(*this);
}

void AudioReverbZone::RemoveFromManager()
{
    // Disabling silences the reverb but keeps the object for the next AddToManager.
    if (m_KitReverb)
        m_KitReverb->setActive(false);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveReverbZone(*this);
}

void AudioReverbZone::ReleaseReverb()
{
    if (m_KitReverb)
        m_KitReverb->release();
    // The null pointer makes a second release do nothing, as when the destructor runs after a kit
    // shutdown.
    m_KitReverb = nullptr;
}
