// The filter units of a game object, as sources and listeners gather them.
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/Audio_Local.h"

#include "Runtime/Objects/GameObject.h"

// Walks the components of a game object in index order and deals with their effect units: one
// function appends them to the caller's list, the other releases them. AudioFilter components are
// handled directly, other components through the script hooks when those are installed.
void CollectFilterUnits(Kelto::GameObject& gameObject, bool create, std::vector<AudioKit::DSP*>& units)
{
    const AudioScriptFilterHooks& hooks = GetAudioScriptFilterHooks();
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Kelto::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (!component)
            continue;
        AudioKit::DSP* unit = nullptr;
        if (IsDerivedFrom(component->GetClassID(), AudioFilter::kClassID))
        {
            auto* filter = static_cast<AudioFilter*>(component);
            // Without create nothing is made: a filter that has no unit yet gives null and is left
            // out of the list.
            unit = create ? filter->GetUnit() : filter->GetExistingUnit();
        }
        else if (hooks.lookup)
            unit = hooks.lookup(*component, create);
        if (unit)
            units.push_back(unit);
    }
}

// The components stay, so a later collection with create set makes new units for the filters.
void ReleaseFilterUnits(Kelto::GameObject& gameObject)
{
    const AudioScriptFilterHooks& hooks = GetAudioScriptFilterHooks();
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Kelto::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (!component)
            continue;
        if (IsDerivedFrom(component->GetClassID(), AudioFilter::kClassID))
            static_cast<AudioFilter*>(component)->ReleaseUnit();
        else if (hooks.release)
            hooks.release(*component);
    }
}
