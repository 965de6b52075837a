// Script components as audio filters: the filter object and its kit unit
// belong to the audio module; the behaviour only keeps the filter.
#include "Runtime/Scripting/ScriptBehaviour.h"

#include "Runtime/Scripting/ScriptAssetCache.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/IAudio.h"
#include "Runtime/Objects/ModuleInterfaces.h"

AudioKit::DSP* ScriptBehaviour::GetAudioFilterUnit(bool create)
{
    IAudio* audio = GetAudioModule();
    if (!audio)
        return nullptr;
    if (m_AudioCustomFilter)
        return create ? audio->GetScriptFilterUnit(m_AudioCustomFilter)
                      : audio->GetExistingScriptFilterUnit(m_AudioCustomFilter);
    // A new filter needs create, an OnAudioFilterRead method and an active game object. A refusal
    // leaves m_AudioCustomFilter null, so a later call can try again.
    if (!create || GetMethod(static_cast<int32_t>(ScriptMethodSlot::OnAudioFilterRead)).IsNull() ||
        !IsGameObjectActive())
        return nullptr;
    m_AudioCustomFilter = audio->CreateScriptFilter(this);
    AudioKit::DSP* unit = m_AudioCustomFilter ? audio->GetExistingScriptFilterUnit(m_AudioCustomFilter) : nullptr;
    // The new unit takes its bypass from the enabled state, since SetAudioFilterBypass calls made
    // before the filter existed had no effect.
    if (unit)
        audio->SetScriptFilterBypass(unit, !GetEnabled());
    return unit;
}

void ScriptBehaviour::SetAudioFilterBypass(bool bypass)
{
    IAudio* audio = GetAudioModule();
    if (!audio || !m_AudioCustomFilter)
        return;
    if (AudioKit::DSP* unit = audio->GetExistingScriptFilterUnit(m_AudioCustomFilter))
        audio->SetScriptFilterBypass(unit, bypass);
}

void ScriptBehaviour::ReleaseAudioFilter()
{
    AudioCustomFilter* filter = m_AudioCustomFilter;
    if (!filter)
        return;
    // The member is cleared before the destroy call, so anything that reaches this behaviour
    // meanwhile finds no filter and a second release returns early. It is cleared even when there
    // is no audio module.
    m_AudioCustomFilter = nullptr;
    if (IAudio* audio = GetAudioModule())
        audio->DestroyScriptFilter(filter);
}
