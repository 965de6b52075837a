// Channel groups, units and 3D reverbs: their creation and their calls.
#include "Platform/AudioKit/Mixer_Local.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AudioKit
{
namespace
{


// Takes the item out of the list and keeps the others in order. The item itself is not deleted,
// and one that isn't in the list changes nothing.
template<class T>
void Erase(KitVector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Climbs the parents from group to the root. A group counts as within itself, which is what lets
// addGroup refuse both a cycle and a group added to itself with one test.
bool IsWithin(const GroupImpl* group, const GroupImpl* ancestor)
{
    for (; group; group = group->parent)
        if (group == ancestor)
            return true;
    return false;
}

// Moves child from its old parent, if it has one, to the end of the new parent's list. The caller
// holds the lock and has made sure that no cycle results, since nothing is checked here.
Result Attach(GroupImpl* parent, GroupImpl* child)
{
    if (child->parent)
        Erase(child->parent->children, child);
    child->parent = parent;
    parent->children.push_back(child);
    return Result::Ok;
}
} // namespace

// --- groups ---------------------------------------------------------------

Result System::getMasterChannelGroup(ChannelGroup** group)
{
    // Before the system is initialized there is no master group: the caller gets null along with
    // Uninitialized.
    if (!group)
        return Result::InvalidParam;
    SystemImpl* system = ImplOf(this);
    KitGuard guard(system->lock);
    *group = system->master;
    return system->master ? Result::Ok : Result::Uninitialized;
}

Result System::createChannelGroup(const char* name, ChannelGroup** group)
{
    if (!group)
        return Result::InvalidParam;
    *group = nullptr;
    SystemImpl* system = ImplOf(this);
    KitGuard guard(system->lock);
    if (!system->initialized)
        return Result::Uninitialized;
    GroupImpl* created = KitNew<GroupImpl>(kMemoryNormal);
    // Room for one block of interleaved stereo: 1024 frames need 2048 floats. A failed group and a
    // failed buffer end in the same cleanup.
    if (!created || !created->mix.Resize(2 * system->blockLength))
    {
        KitDelete(created, kMemoryNormal);
        return Result::Memory;
    }
    created->system = system;
    // Copies at most one byte less than the field holds, so a longer name is cut and the last byte
    // stays as GroupImpl set it.
    if (name)
        std::strncpy(created->name, name, sizeof(created->name) - 1);
    system->groups.push_back(created);
    // A new group starts directly under the master; addGroup moves it elsewhere.
    Attach(system->master, created);
    *group = created;
    return Result::Ok;
}

Result ChannelGroup::release()
{
    GroupImpl* group = ImplOf(this);
    // Kept in a local because the group is deleted before the guard lets go of the lock.
    SystemImpl* system = group->system;
    KitGuard guard(system->lock);
    if (group == system->master)
        return Result::BadCommand;
    // Subgroups move up to the master, not to this group's parent. Attach takes each one out of
    // this list, so the loop ends, and taking the last avoids iterating over a list that changes.
    while (!group->children.empty())
        Attach(system->master, group->children.back());
    // The units are only let go. They stay in the system's list and can be added elsewhere until
    // they are released themselves.
    for (DspImpl* dsp : group->dsps)
        dsp->group = nullptr;
    // Voices in the group play on through the master, where otherwise they would point to a
    // deleted group.
    for (Voice& voice : system->voices)
        if (voice.inUse && voice.group == group)
            voice.group = system->master;
    if (group->parent)
        Erase(group->parent->children, group);
    Erase(system->groups, group);
    KitDelete(group, kMemoryNormal);
    return Result::Ok;
}

Result ChannelGroup::addGroup(ChannelGroup* child)
{
    GroupImpl* group = ImplOf(this);
    if (!child)
        return Result::InvalidParam;
    GroupImpl* added = ImplOf(child);
    KitGuard guard(group->system->lock);
    if (added->system != group->system)
        return Result::InvalidParam;
    // Prevents a cycle. If the child already contains this group, linking it below would close a
    // ring and IsWithin would climb for ever. The master must stay the root, so it can't be added
    // either.
    if (added == group->system->master || IsWithin(group, added))
        return Result::DspConnection;
    return Attach(group, added);
}

Result ChannelGroup::addDSP(DSP* unit)
{
    GroupImpl* group = ImplOf(this);
    if (!unit)
        return Result::InvalidParam;
    DspImpl* dsp = ImplOf(unit);
    KitGuard guard(group->system->lock);
    if (dsp->system != group->system)
        return Result::InvalidParam;
    // Detaching first keeps the unit in one place at a time: it leaves its old chain, or the voice
    // that played it ends. Adding a unit again to its own group therefore moves it to the end of
    // the chain.
    group->system->DetachDsp(dsp);
    group->dsps.push_back(dsp);
    dsp->group = group;
    return Result::Ok;
}

Result ChannelGroup::setVolume(float volume)
{
    // Refuses NaN, infinities and negative values. Zero is allowed, and so is a gain above 1, for
    // which no upper limit is set.
    if (!std::isfinite(volume) || volume < 0)
        return Result::InvalidParam;
    GroupImpl* group = ImplOf(this);
    KitGuard guard(group->system->lock);
    group->volume = volume;
    return Result::Ok;
}

Result ChannelGroup::getVolume(float* volume)
{
    if (!volume)
        return Result::InvalidParam;
    GroupImpl* group = ImplOf(this);
    KitGuard guard(group->system->lock);
    *volume = group->volume;
    return Result::Ok;
}

Result ChannelGroup::setMute(bool mute)
{
    GroupImpl* group = ImplOf(this);
    KitGuard guard(group->system->lock);
    // Kept apart from the volume, so that unmuting brings the old volume back.
    group->mute = mute;
    return Result::Ok;
}

Result ChannelGroup::getMute(bool* mute)
{
    if (!mute)
        return Result::InvalidParam;
    GroupImpl* group = ImplOf(this);
    KitGuard guard(group->system->lock);
    *mute = group->mute;
    return Result::Ok;
}

Result ChannelGroup::getName(char* name, int length)
{
    if (!name || length < 1)
        return Result::InvalidParam;
    // The copy leaves room for the terminator, which is written explicitly because strncpy adds
    // none when the name is cut: a length of 4 turns "filtered" into "fil".
    std::strncpy(name, ImplOf(this)->name, size_t(length) - 1);
    name[length - 1] = 0;
    return Result::Ok;
}

Result ChannelGroup::getParentGroup(ChannelGroup** parent)
{
    if (!parent)
        return Result::InvalidParam;
    // A group without a parent gives null, and the result is still Ok.
    GroupImpl* group = ImplOf(this);
    KitGuard guard(group->system->lock);
    *parent = group->parent;
    return Result::Ok;
}

Result ChannelGroup::getNumGroups(int* count)
{
    if (!count)
        return Result::InvalidParam;
    // Counts the direct children, not the groups below them.
    GroupImpl* group = ImplOf(this);
    KitGuard guard(group->system->lock);
    *count = int(group->children.size());
    return Result::Ok;
}

Result ChannelGroup::getNumDSPs(int* count)
{
    if (!count)
        return Result::InvalidParam;
    // Bypassed and inactive units are counted too, as they keep their place in the chain.
    GroupImpl* group = ImplOf(this);
    KitGuard guard(group->system->lock);
    *count = int(group->dsps.size());
    return Result::Ok;
}

// --- units ------------------------------------------------------------------

void SystemImpl::DetachDsp(DspImpl* dsp)
{
    // Frees the unit from whatever uses it, a group's chain or a voice, and leaves it alive. The
    // callers shown hold the system's lock. A unit that is in use nowhere passes through
    // unchanged.
    if (dsp->group)
    {
        Erase(dsp->group->dsps, dsp);
        dsp->group = nullptr;
    }
    // Voices are numbered from 0 and -1 means none, hence the comparison with >= 0.
    if (dsp->playedBy >= 0)
    {
        // The voice had nothing else to play.
        EndVoice(dsp->playedBy);
        dsp->playedBy = -1;
    }
}

Result System::createDSPByType(DspType type, DSP** unit)
{
    if (!unit)
        return Result::InvalidParam;
    *unit = nullptr;
    int count = 0;
    // One lookup gives both the number of parameters and their ranges; no table means that the kit
    // has no such unit. It comes before the lock and before anything is allocated.
    const ParameterRange* ranges = GetParameterRanges(type, &count);
    if (!ranges)
        return Result::DspTypeUnsupported;
    SystemImpl* system = ImplOf(this);
    KitGuard guard(system->lock);
    if (!system->initialized)
        return Result::Uninitialized;
    DspImpl* dsp = KitNew<DspImpl>(kMemoryNormal);
    // Skipped when the unit itself could not be allocated, so a null effect stands for either
    // failure and one cleanup serves both.
    Effect* effect = dsp ? CreateEffect(type, kMixRate) : nullptr;
    if (!effect)
    {
        KitDelete(dsp, kMemoryNormal);
        return Result::Memory;
    }
    dsp->system = system;
    dsp->builtin = true;
    dsp->type = type;
    dsp->effect = effect;
    dsp->parameterCount = count;
    // Records the starting values so that getParameter can answer before anything has been set.
    // They are not sent to the effect here.
    for (int i = 0; i < count; ++i)
        dsp->parameters[i] = ranges[i].initial;
    // Gives callbacks a way back from the state to the unit.
    dsp->state.instance = dsp;
    system->dsps.push_back(dsp);
    *unit = dsp;
    return Result::Ok;
}

Result System::createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** unit)
{
    // A custom unit may have up to 16 parameters and must work on the mix's own channel count, or
    // leave it at 0.
    if (!unit || !description || description->numparameters < 0 || description->numparameters > 16 ||
        (description->channels != 0 && description->channels != kMixChannels))
        return Result::InvalidParam;
    *unit = nullptr;
    SystemImpl* system = ImplOf(this);
    KitGuard guard(system->lock);
    if (!system->initialized)
        return Result::Uninitialized;
    DspImpl* dsp = KitNew<DspImpl>(kMemoryNormal);
    if (!dsp)
        return Result::Memory;
    dsp->system = system;
    // A copy, so the caller's structure may be a local that is gone after the call. What its
    // pointers refer to, userdata included, still belongs to the caller.
    dsp->description = *description;
    // Ends the name even if the caller filled the whole field.
    dsp->description.name[sizeof(dsp->description.name) - 1] = 0;
    dsp->parameterCount = description->numparameters;
    dsp->userData = description->userdata;
    dsp->state.instance = dsp;
    // Called once the instance and the user data are set, so the callback can already use them,
    // but before the unit joins the system's list. If it fails, the unit is deleted without its
    // release callback being called.
    if (description->create)
    {
        const Result created = description->create(&dsp->state);
        if (created != Result::Ok)
        {
            KitDelete(dsp, kMemoryNormal);
            return created;
        }
    }
    system->dsps.push_back(dsp);
    *unit = dsp;
    return Result::Ok;
}

Result DSP::release()
{
    DspImpl* dsp = ImplOf(this);
    // Read first, because the unit is gone by the time the guard unlocks.
    SystemImpl* system = dsp->system;
    KitGuard guard(system->lock);
    // The order matters: no chain or voice may still refer to the unit when its callback runs, and
    // the callback needs the state, which lives until the delete at the end.
    system->DetachDsp(dsp);
    if (!dsp->builtin && dsp->description.release)
        dsp->description.release(&dsp->state);
    DestroyEffect(dsp->effect);
    Erase(system->dsps, dsp);
    KitDelete(dsp, kMemoryNormal);
    return Result::Ok;
}

Result DSP::remove()
{
    DspImpl* dsp = ImplOf(this);
    KitGuard guard(dsp->system->lock);
    // The unit stays in the system's list with its parameters and can be added to a chain again.
    dsp->system->DetachDsp(dsp);
    return Result::Ok;
}

Result DSP::setParameter(int index, float value)
{
    DspImpl* dsp = ImplOf(this);
    KitGuard guard(dsp->system->lock);
    // NaN has to be stopped here, as clamp would let it through. Infinity passes, and for a
    // built-in unit ends up at one of the limits.
    if (index < 0 || index >= dsp->parameterCount || std::isnan(value))
        return Result::InvalidParam;
    if (dsp->builtin)
    {
        int count = 0;
        const ParameterRange& range = GetParameterRanges(dsp->type, &count)[index];
        // Built-in values are moved into their range without an error. A custom unit gets the
        // value as given, and its callback decides.
        value = std::clamp(value, range.minimum, range.maximum);
        dsp->effect->SetParameter(index, value);
    }
    else if (dsp->description.setparameter)
    {
        const Result result = dsp->description.setparameter(&dsp->state, index, value);
        // A refused value is not recorded, so getParameter goes on giving the previous one.
        if (result != Result::Ok)
            return result;
    }
    // Holds the value after clamping. For a custom unit without a setparameter callback this is
    // the whole effect of the call.
    dsp->parameters[index] = value;
    return Result::Ok;
}

Result DSP::getParameter(int index, float* value)
{
    DspImpl* dsp = ImplOf(this);
    KitGuard guard(dsp->system->lock);
    if (!value || index < 0 || index >= dsp->parameterCount)
        return Result::InvalidParam;
    // A custom unit with a callback answers for itself, so its value may differ from the one
    // recorded by setParameter.
    if (!dsp->builtin && dsp->description.getparameter)
        return dsp->description.getparameter(&dsp->state, index, value);
    *value = dsp->parameters[index];
    return Result::Ok;
}

Result DSP::getNumParameters(int* count)
{
    if (!count)
        return Result::InvalidParam;
    *count = ImplOf(this)->parameterCount;
    return Result::Ok;
}

Result DSP::setBypass(bool bypass)
{
    DspImpl* dsp = ImplOf(this);
    KitGuard guard(dsp->system->lock);
    // Changes the flag alone; unlike a return from inactive, ending a bypass does not reset the
    // unit.
    dsp->bypass = bypass;
    return Result::Ok;
}

Result DSP::getBypass(bool* bypass)
{
    if (!bypass)
        return Result::InvalidParam;
    DspImpl* dsp = ImplOf(this);
    KitGuard guard(dsp->system->lock);
    *bypass = dsp->bypass;
    return Result::Ok;
}

Result DSP::setActive(bool active)
{
    DspImpl* dsp = ImplOf(this);
    KitGuard guard(dsp->system->lock);
    // Resets only on the change from inactive to active. Activating a unit that is already running
    // leaves its echo or tail undisturbed.
    if (active && !dsp->active)
    {
        // Coming back starts from silence, not from an old tail.
        if (dsp->effect)
            dsp->effect->Reset();
        else if (dsp->description.reset)
            dsp->description.reset(&dsp->state);
    }
    dsp->active = active;
    return Result::Ok;
}

Result DSP::getActive(bool* active)
{
    if (!active)
        return Result::InvalidParam;
    DspImpl* dsp = ImplOf(this);
    KitGuard guard(dsp->system->lock);
    *active = dsp->active;
    return Result::Ok;
}

Result DSP::setUserData(void* userdata)
{
    DspImpl* dsp = ImplOf(this);
    KitGuard guard(dsp->system->lock);
    // Replaces the pointer that createDSP took from the description; callbacks that ask through
    // getUserData get the new one from then on.
    dsp->userData = userdata;
    return Result::Ok;
}

Result DSP::getUserData(void** userdata)
{
    if (!userdata)
        return Result::InvalidParam;
    DspImpl* dsp = ImplOf(this);
    KitGuard guard(dsp->system->lock);
    *userdata = dsp->userData;
    return Result::Ok;
}

Result DSP::getType(DspType* type, bool* builtin)
{
    // Either pointer may be null when the caller wants just one answer. For a custom unit builtin
    // is the one to go by, since createDSP sets no type.
    DspImpl* dsp = ImplOf(this);
    if (type)
        *type = dsp->type;
    if (builtin)
        *builtin = dsp->builtin;
    return Result::Ok;
}

Result DSP::isAttached(bool* attached)
{
    if (!attached)
        return Result::InvalidParam;
    DspImpl* dsp = ImplOf(this);
    KitGuard guard(dsp->system->lock);
    *attached = dsp->group != nullptr || dsp->playedBy >= 0;
    return Result::Ok;
}

// --- reverbs ----------------------------------------------------------------

Result System::createReverb(Reverb** reverb)
{
    // Checked before the output is cleared; after that, every failure leaves the caller with null.
    if (!reverb)
        return Result::InvalidParam;
    *reverb = nullptr;
    SystemImpl* system = ImplOf(this);
    KitGuard guard(system->lock);
    if (!system->initialized)
        return Result::Uninitialized;
    ReverbImpl* created = KitNew<ReverbImpl>(kMemoryNormal);
    // As with built-in units, a null processor covers both failures.
    SfxReverb* processor = created ? CreateSfxReverb(kMixRate) : nullptr;
    if (!processor)
    {
        KitDelete(created, kMemoryNormal);
        return Result::Memory;
    }
    created->system = system;
    created->processor = processor;
    // Puts the default properties into the processor at once, through the same call as
    // setProperties, so the two agree from the start.
    SetSfxReverbProperties(processor, created->properties, -10000);
    system->reverbs.push_back(created);
    *reverb = created;
    return Result::Ok;
}

Result Reverb::release()
{
    ReverbImpl* reverb = ImplOf(this);
    SystemImpl* system = reverb->system;
    KitGuard guard(system->lock);
    // All three steps happen under the lock, so whoever takes it next finds the reverb either
    // complete or gone from the list.
    DestroySfxReverb(reverb->processor);
    Erase(system->reverbs, reverb);
    KitDelete(reverb, kMemoryNormal);
    return Result::Ok;
}

Result Reverb::set3DAttributes(const Vector3* position, float mindistance, float maxdistance)
{
    // Everything is checked before anything is stored, so a refused call changes nothing. The two
    // distances may be equal, but the larger can't come first.
    if (!std::isfinite(mindistance) || !std::isfinite(maxdistance) || mindistance < 0 || maxdistance < mindistance ||
        (position && !(std::isfinite(position->x) && std::isfinite(position->y) && std::isfinite(position->z))))
        return Result::InvalidParam;
    ReverbImpl* reverb = ImplOf(this);
    KitGuard guard(reverb->system->lock);
    // A null position keeps the old one, which allows the distances to be changed alone.
    if (position)
        reverb->position = *position;
    reverb->minDistance = mindistance;
    reverb->maxDistance = maxdistance;
    return Result::Ok;
}

Result Reverb::get3DAttributes(Vector3* position, float* mindistance, float* maxdistance)
{
    // Each output is optional, and null skips it.
    ReverbImpl* reverb = ImplOf(this);
    KitGuard guard(reverb->system->lock);
    if (position)
        *position = reverb->position;
    if (mindistance)
        *mindistance = reverb->minDistance;
    if (maxdistance)
        *maxdistance = reverb->maxDistance;
    return Result::Ok;
}

Result Reverb::setProperties(const FMOD_REVERB_PROPERTIES* properties)
{
    if (!properties)
        return Result::InvalidParam;
    ReverbImpl* reverb = ImplOf(this);
    KitGuard guard(reverb->system->lock);
    // The stored copy serves getProperties and the processor has its own settings, so both must be
    // updated together.
    reverb->properties = *properties;
    SetSfxReverbProperties(reverb->processor, *properties, -10000);
    return Result::Ok;
}

Result Reverb::getProperties(FMOD_REVERB_PROPERTIES* properties)
{
    if (!properties)
        return Result::InvalidParam;
    ReverbImpl* reverb = ImplOf(this);
    KitGuard guard(reverb->system->lock);
    *properties = reverb->properties;
    return Result::Ok;
}

Result Reverb::setActive(bool active)
{
    ReverbImpl* reverb = ImplOf(this);
    KitGuard guard(reverb->system->lock);
    // Sets the flag and leaves the processor's state alone, whereas DSP::setActive resets a unit
    // that comes back.
    reverb->active = active;
    return Result::Ok;
}

Result Reverb::getActive(bool* active)
{
    if (!active)
        return Result::InvalidParam;
    ReverbImpl* reverb = ImplOf(this);
    KitGuard guard(reverb->system->lock);
    *active = reverb->active;
    return Result::Ok;
}
} // namespace AudioKit
