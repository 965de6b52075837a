/*
 * Ties a listener's transform and filter components to the kit. Entering the managers records the
 * starting position, joins the manager's list and puts the filter units on the effects group. Each
 * UpdateStep then turns the movement since the last one into a velocity and passes it on with the
 * orientation. A component added in the meantime sets off the filter attachment again.
 */
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/Audio_Local.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"

#include <vector>

namespace
{
void ListenerDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    // A listener outside the managers is skipped, because AddToManager attaches the filters
    // anyway.
    auto* listener = static_cast<AudioListener*>(receiver);
    if (listener->IsInManagers())
        listener->ApplyFilters();
}
} // namespace

KELTO_IMPLEMENT_OBJECT(AudioListener)

AudioListener::AudioListener(MemLabel label, ObjectCreationMode mode) : AudioBehaviour(label, mode) {}

AudioListener::~AudioListener() { m_Node.Unlink(); }

void AudioListener::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &ListenerDidAddComponent, 0);
}

void AudioListener::AddToManager()
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    // Starting from the current position avoids a false first velocity: measured from the origin,
    // a listener at x = 100 would get 5000 units per second with a step of 0.02 s.
    m_LastPosition = transform ? transform->GetPosition() : Vector3f(0, 0, 0);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioListener(*this);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(*this);
    // Does nothing when the manager has already unlinked the node; it matters when there is no
    // manager.
    m_Node.Unlink();
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioKit::ChannelGroup* group = manager ? manager->GetChannelGroup_FX_IgnoreVolume() : nullptr;
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (!group || !gameObject)
        return;
    std::vector<AudioKit::DSP*> units;
    CollectFilterUnits(*gameObject, true, units);
    for (AudioKit::DSP* unit : units)
    {
        // Detaching first lets this run again on units that are attached already, such as after a
        // component is added.
        LogKitError(unit->remove(), "Failed to detach the listener's audio filter: ", GetInstanceID());
        LogKitError(group->addDSP(unit), "Failed to attach the listener's audio filter: ", GetInstanceID());
    }
}

void AudioListener::ReleaseFilters()
{
    if (Kelto::GameObject* gameObject = GetGameObjectPtr())
        ReleaseFilterUnits(*gameObject);
}

void AudioListener::UpdateStep()
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    if (!transform)
        return;
    const Vector3f position = transform->GetPosition();
    const Vector3f velocity = (position - m_LastPosition) * CurrentInverseDeltaTime();
    const Vector3f forward = NormalizeSafe(transform->TransformDirection(Vector3f(0, 0, 1)));
    const Vector3f up = NormalizeSafe(transform->TransformDirection(Vector3f(0, 1, 0)));
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetListenerAttributes(position, velocity, forward, up);
    m_LastPosition = position;
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(AudioListener)
