/*
 * The first update that finds a game object fixes the update kind for good; from then on only the
 * matching one of Update and FixedUpdate runs UpdateStep, and before that neither does.
 */
#include "Runtime/Audio/AudioBehaviour.h"

#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Objects/GameObject.h"

KELTO_IMPLEMENT_OBJECT(AudioBehaviour)

void AudioBehaviour::EnsureUpdateKind()
{
    if (m_UpdateKind != kAudioUpdateUndecided)
        return;
    if (Kelto::GameObject* gameObject = GetGameObjectPtr())
        m_UpdateKind = AudioManager::GetUpdateKind(*gameObject);
}

void AudioBehaviour::Update()
{
    EnsureUpdateKind();
    if (m_UpdateKind == kAudioUpdateFrame)
        UpdateStep();
}

void AudioBehaviour::FixedUpdate()
{
    EnsureUpdateKind();
    if (m_UpdateKind == kAudioUpdateFixedStep)
        UpdateStep();
}
