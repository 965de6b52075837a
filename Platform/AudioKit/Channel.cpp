// Voices: starting one on a free channel (or taking the lowest-ranked one
// not above the new voice), and the calls of a Channel handle, which answer
// InvalidHandle once the voice's slot has moved to another generation.
#include "Platform/AudioKit/Mixer_Local.h"

#include <algorithm>
#include <cmath>

namespace AudioKit
{
namespace
{


// Turns play requests into voices held in a fixed set of slots and lets callers steer those voices
// through small Channel handles. A handle carries a system pointer, a slot index and a generation;
// the handle calls below pass through WithVoice, which takes the system lock and resolves the
// handle again each time, so no voice pointer outlives a call. playSound and playDSP check
// ownership, then share StartVoice, which picks a slot, fills the voice and opens its source.
// EndVoice empties a slot and moves its generation on, which is what makes old handles go stale.
// Setters check their arguments before the lock where they can and leave the voice as it was on a
// bad one.
bool FiniteVector(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Runs body(system, voice) with the lock held when the handle's voice exists.
template<class Body>
Result WithVoice(const Channel& channel, Body&& body)
{
    // A handle without a system fails here, before there is a lock to take.
    SystemImpl* system = ChannelAccess::GetSystem(channel);
    if (!system)
        return Result::InvalidHandle;
    // The lock covers both the lookup and the body, so the voice cannot be ended between the two
    // by another caller that holds the same lock.
    KitGuard guard(system->lock);
    Voice* voice = system->FindVoice(channel);
    if (!voice)
        return Result::InvalidHandle;
    return body(*system, *voice);
}

// Masks of the two either-or choices a voice keeps in its mode; StartVoice copies only these bits
// from a sound, and setMode replaces one pair without touching the other.
constexpr FMOD_MODE kLoopBits = FMOD_LOOP_OFF | FMOD_LOOP_NORMAL;
constexpr FMOD_MODE kDimensionBits = FMOD_2D | FMOD_3D;
} // namespace

SystemImpl* ChannelAccess::GetSystem(const Channel& channel) { return static_cast<SystemImpl*>(channel.m_System); }

// Returns null for an index out of range, an idle slot or a handle of an earlier generation. The
// caller must hold the lock and drop the pointer before releasing it, since EndVoice rebuilds the
// voice in place.
Voice* SystemImpl::FindVoice(const Channel& channel)
{
    const int index = ChannelAccess::GetIndex(channel);
    // The negative test has to come first: cast to size_t, -1 would be a huge number and only the
    // second test would catch it.
    if (index < 0 || size_t(index) >= voices.size())
        return nullptr;
    Voice& voice = voices[size_t(index)];
    return voice.inUse && voice.generation == ChannelAccess::GetGeneration(channel) ? &voice : nullptr;
}

// Stamps the slot's present generation into the handle, so it is valid until the next EndVoice on
// that slot. The index is not checked.
Channel SystemImpl::HandleOf(int index) { return ChannelAccess::Make(this, index, voices[size_t(index)].generation); }

// Frees a slot and makes all handles to it stale. It does nothing on an idle slot, so a voice must
// be marked in use before this can clean it up. Needs the lock.
void SystemImpl::EndVoice(int index)
{
    Voice& voice = voices[size_t(index)];
    if (!voice.inUse)
        return;
    // The unit is released only if it still names this slot; one that has since been given to
    // another voice keeps its new owner.
    if (voice.dsp && voice.dsp->playedBy == index)
        voice.dsp->playedBy = -1;
    DestroyDecoder(voice.decoder);
    // Zero is left out when the counter wraps: after 0xFFFFFFFF comes 1, so a slot that has been
    // used never returns to generation 0.
    const uint32_t generation = voice.generation + 1 == 0 ? 1 : voice.generation + 1;
    // Rebuilding the object in place returns each field to its default and lets the members free
    // what they own. The generation was saved beforehand because it is the one value that must
    // survive.
    voice.~Voice();
    new (&voice) Voice();
    voice.generation = generation;
}

// Asks the stream to start again at the given frame: the counters, end mark and not-ready flag are
// cleared together with posting the seek, all under the stream's mutex, so whoever takes that
// mutex sees either the old state or the whole request.
void SystemImpl::ResetStream(StreamState* stream, uint64_t frame)
{
    {
        std::lock_guard<std::mutex> guard(stream->mutex);
        stream->written.store(0);
        stream->read.store(0);
        stream->endAt.store(kUnknownLength);
        stream->notReady.store(false);
        stream->seekPending = true;
        stream->seekFrame = frame;
    }
    stream->pristine = false;
    // The mutex is already released here, so a thread that wakes up does not have to wait for this
    // one to let go of it.
    if (streams)
        streams->Wake();
}

// Expects the lock to be held and exactly one of sound and dsp to be set. On failure the channel
// is not written, so the caller's handle stays the empty one that playSound or playDSP put there.
Result SystemImpl::StartVoice(SoundImpl* sound, DspImpl* dsp, bool paused, Channel* channel)
{
    if (!initialized)
        return Result::Uninitialized;
    // Smaller numbers rank higher. A unit has no priority of its own and starts at 128.
    const int priority = sound ? sound->priority : 128;
    int slot = -1;
    for (size_t i = 0; i < voices.size() && slot < 0; ++i)
        if (!voices[i].inUse)
            slot = int(i);
    if (slot < 0)
    {
        // Take the lowest-ranked voice not above the new one (the oldest of equals).
        for (size_t i = 0; i < voices.size(); ++i)
        {
            const Voice& candidate = voices[i];
            // Voices that outrank the new one are not candidates. With a new priority of 128 and
            // voices at 64, 128, 200 and 200, the 64 is passed over and the older 200 is taken; if
            // all were at 64, the play would fail with ChannelAlloc.
            if (candidate.priority < priority)
                continue;
            if (slot < 0 || candidate.priority > voices[size_t(slot)].priority ||
                (candidate.priority == voices[size_t(slot)].priority &&
                 candidate.playOrder < voices[size_t(slot)].playOrder))
                slot = int(i);
        }
        if (slot < 0)
            return Result::ChannelAlloc;
        EndVoice(slot);
    }
    if (sound && sound->kind == SoundKind::Stream)
    {
        // A stream feeds one voice: a new play takes it from the old one.
        for (size_t i = 0; i < voices.size(); ++i)
            if (voices[i].inUse && voices[i].sound == sound)
                EndVoice(int(i));
        // A stream still marked pristine can start as it stands; otherwise it is sent back to
        // frame 0.
        if (!sound->stream->pristine)
            ResetStream(sound->stream, 0);
        // The stream keeps its own copy of the loop choice; setMode must update it together with
        // the voice's mode.
        sound->stream->loop.store((sound->mode & FMOD_LOOP_NORMAL) != 0);
    }
    Voice& voice = voices[size_t(slot)];
    // Set before anything that can fail, because EndVoice ignores slots that are not in use and
    // the error paths below rely on it for cleaning up.
    voice.inUse = true;
    voice.sound = sound;
    voice.dsp = dsp;
    voice.group = master;
    voice.paused = paused;
    voice.priority = priority;
    // The growing number gives the age that decides between voices of equal priority.
    voice.playOrder = ++playCounter;
    if (sound)
    {
        // The sound's settings are starting values only; later Channel calls change the voice and
        // leave the sound alone.
        voice.volume = sound->volume;
        voice.frequency = sound->frequency;
        voice.pan = sound->pan;
        voice.mode = sound->mode & (kLoopBits | kDimensionBits);
        // Compressed and streamed sounds are played through a window of decoded frames, sized for
        // kWindowFrames frames of every channel. A Sample voice keeps its place in position32 and
        // needs none.
        if (sound->kind != SoundKind::Sample)
        {
            if (!voice.window.Resize(size_t(kWindowFrames) * size_t(sound->channels)))
            {
                EndVoice(slot);
                return Result::Memory;
            }
        }
        if (sound->kind == SoundKind::Compressed)
        {
            ByteSource* source = CreateMemorySource(sound->encoded, sound->encodedSize);
            // Starts as Memory so that a source that could not be created reports that error;
            // CreateDecoder and Open then put their own result here.
            Result result = Result::Memory;
            voice.decoder = source ? CreateDecoder(source, false, RawFormat(), &result) : nullptr;
            if (voice.decoder)
                result = voice.decoder->Open();
            if (result != Result::Ok)
            {
                EndVoice(slot);
                return result;
            }
        }
    }
    else
    {
        voice.mode = FMOD_LOOP_NORMAL | FMOD_2D;
        // The unit is detached before playedBy is set, so the new owner is recorded last.
        dsp->system->DetachDsp(dsp);
        dsp->playedBy = slot;
    }
    *channel = HandleOf(slot);
    return Result::Ok;
}

// Starts a sound of this system. Once the arguments pass the null check the handle is emptied, so
// a failed play never leaves the caller holding an earlier voice.
Result System::playSound(Sound* sound, bool paused, Channel* channel)
{
    if (!sound || !channel)
        return Result::InvalidParam;
    *channel = Channel();
    SystemImpl* system = ImplOf(this);
    SoundImpl* impl = static_cast<SoundImpl*>(sound);
    KitGuard guard(system->lock);
    if (impl->system != system)
        return Result::InvalidParam;
    return system->StartVoice(impl, nullptr, paused, channel);
}

// Works as playSound does, but with a unit as the source; such a voice has no sound, which is why
// the position calls answer BadCommand for it.
Result System::playDSP(DSP* dsp, bool paused, Channel* channel)
{
    if (!dsp || !channel)
        return Result::InvalidParam;
    *channel = Channel();
    SystemImpl* system = ImplOf(this);
    DspImpl* impl = static_cast<DspImpl*>(dsp);
    KitGuard guard(system->lock);
    if (impl->system != system)
        return Result::InvalidParam;
    return system->StartVoice(nullptr, impl, paused, channel);
}

Result Channel::stop()
{
    return WithVoice(*this, [&](SystemImpl& system, Voice&) {
        // WithVoice has already matched index and generation, so m_Index names this very voice.
        // Afterwards this handle and its copies answer InvalidHandle.
        system.EndVoice(m_Index);
        return Result::Ok;
    });
}

Result Channel::setPaused(bool paused)
{
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        voice.paused = paused;
        return Result::Ok;
    });
}

Result Channel::getPaused(bool* paused)
{
    if (!paused)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        *paused = voice.paused;
        return Result::Ok;
    });
}

// The answer is false by default and turns true only if the voice exists, so a stale handle gives
// false along with InvalidHandle. A paused voice counts as playing.
Result Channel::isPlaying(bool* playing)
{
    if (!playing)
        return Result::InvalidParam;
    *playing = false;
    return WithVoice(*this, [&](SystemImpl&, Voice&) {
        *playing = true;
        return Result::Ok;
    });
}

Result Channel::setChannelGroup(ChannelGroup* group)
{
    return WithVoice(*this, [&](SystemImpl& system, Voice& voice) {
        // Null means the master group, the same one a new voice starts in.
        GroupImpl* target = group ? static_cast<GroupImpl*>(group) : system.master;
        // A group of another system is refused, as its state is not covered by the lock held here.
        if (target->system != &system)
            return Result::InvalidParam;
        voice.group = target;
        return Result::Ok;
    });
}

Result Channel::getChannelGroup(ChannelGroup** group)
{
    if (!group)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        *group = voice.group;
        return Result::Ok;
    });
}

Result Channel::setUserData(void* userdata)
{
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        voice.userData = userdata;
        return Result::Ok;
    });
}

Result Channel::getUserData(void** userdata)
{
    if (!userdata)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        *userdata = voice.userData;
        return Result::Ok;
    });
}

// Gives null with Ok for a voice started by playDSP.
Result Channel::getCurrentSound(Sound** sound)
{
    if (!sound)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        *sound = voice.sound;
        return Result::Ok;
    });
}

Result Channel::setVolume(float volume)
{
    // The finite test is needed beside the range test because a comparison with NaN is false, so
    // NaN would pass "volume < 0". There is no upper limit.
    if (!std::isfinite(volume) || volume < 0)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        voice.volume = volume;
        return Result::Ok;
    });
}

Result Channel::getVolume(float* volume)
{
    if (!volume)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        *volume = voice.volume;
        return Result::Ok;
    });
}

// Zero and negative values are accepted; only NaN and infinities are refused.
Result Channel::setFrequency(float frequency)
{
    if (!std::isfinite(frequency))
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        voice.frequency = frequency;
        return Result::Ok;
    });
}

Result Channel::getFrequency(float* frequency)
{
    if (!frequency)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        *frequency = voice.frequency;
        return Result::Ok;
    });
}

Result Channel::setPan(float pan)
{
    if (!std::isfinite(pan))
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        // Out-of-range pans are pulled in instead of refused: 1.5 is stored as 1 and read back as
        // 1.
        voice.pan = std::clamp(pan, -1.0f, 1.0f);
        return Result::Ok;
    });
}

Result Channel::getPan(float* pan)
{
    if (!pan)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        *pan = voice.pan;
        return Result::Ok;
    });
}

Result Channel::setMute(bool mute)
{
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        voice.mute = mute;
        return Result::Ok;
    });
}

Result Channel::getMute(bool* mute)
{
    if (!mute)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        *mute = voice.mute;
        return Result::Ok;
    });
}

// Takes 0 to 256, where 256 is the first to give way. The change counts from the next StartVoice
// that finds no free slot; nothing is ended here.
Result Channel::setPriority(int priority)
{
    if (priority < 0 || priority > 256)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        voice.priority = priority;
        return Result::Ok;
    });
}

Result Channel::getPriority(int* priority)
{
    if (!priority)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        *priority = voice.priority;
        return Result::Ok;
    });
}

// Changes the loop choice, the 2D/3D choice or both. A pair with no bit set keeps its value, so
// passing only FMOD_3D leaves looping alone; a pair with both bits set is refused. Other bits are
// ignored.
Result Channel::setMode(FMOD_MODE mode)
{
    if (((mode & FMOD_LOOP_OFF) && (mode & FMOD_LOOP_NORMAL)) || ((mode & FMOD_2D) && (mode & FMOD_3D)))
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        if (mode & kLoopBits)
            voice.mode = (voice.mode & ~kLoopBits) | (mode & kLoopBits);
        if (mode & kDimensionBits)
        {
            voice.mode = (voice.mode & ~kDimensionBits) | (mode & kDimensionBits);
            voice.gainsSet = false; // a new pan law: no ramp from the old one
        }
        // A stream reads its own loop flag, so it has to follow the voice's mode or the two would
        // disagree.
        if (voice.sound && voice.sound->stream)
            voice.sound->stream->loop.store((voice.mode & FMOD_LOOP_NORMAL) != 0);
        return Result::Ok;
    });
}

Result Channel::getMode(FMOD_MODE* mode)
{
    if (!mode)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        *mode = voice.mode;
        return Result::Ok;
    });
}

Result Channel::setReverbProperties(const ReverbChannelProperties* properties)
{
    if (!properties)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        // The whole set is copied first and then two fields are limited in place, so
        // getReverbProperties returns the limited values: a Room of -20000 reads back as -10000.
        voice.reverb = *properties;
        voice.reverb.Direct = std::clamp(voice.reverb.Direct, -10000, 1000);
        voice.reverb.Room = std::clamp(voice.reverb.Room, -10000, 1000);
        return Result::Ok;
    });
}

Result Channel::getReverbProperties(ReverbChannelProperties* properties)
{
    if (!properties)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        *properties = voice.reverb;
        return Result::Ok;
    });
}

// Converts the position to a frame and moves the voice there. How it moves depends on the kind of
// sound: a Sample only gets a new position, a Compressed one seeks its decoder, and a stream is
// asked to seek through ResetStream.
Result Channel::setPosition(unsigned position, TimeUnit unit)
{
    return WithVoice(*this, [&](SystemImpl& system, Voice& voice) {
        SoundImpl* sound = voice.sound;
        if (!sound)
            return Result::BadCommand;
        uint64_t frame = 0;
        switch (unit)
        {
        case TimeUnit::Pcm: frame = position; break;
        // Widened before multiplying, since 32 bits would overflow after a short time. 1500 ms at
        // 44100 Hz gives frame 66150; fractions are dropped.
        case TimeUnit::Ms: frame = uint64_t(position) * uint64_t(sound->rate) / 1000; break;
        case TimeUnit::PcmBytes:
            // Rounds down to a whole frame: byte 10 of 16-bit stereo, at 4 bytes a frame, is frame
            // 2. The two max calls keep the divisor at 1 or more.
            frame = position / uint64_t(std::max(1, sound->channels * std::max(1, BytesPerSample(sound->format))));
            break;
        default: return Result::InvalidParam;
        }
        // The end itself is out of range, but frame 0 is allowed even for a sound of length 0.
        // With an unknown length there is nothing to check against.
        if (sound->length != kUnknownLength && frame >= sound->length && frame != 0)
            return Result::InvalidParam;
        if (sound->kind == SoundKind::Sample)
        {
            // Positions are fixed point with the whole frame in the upper 32 bits, so the shift
            // also clears the fraction.
            voice.position32 = int64_t(frame) << 32;
            return Result::Ok;
        }
        if (sound->kind == SoundKind::Compressed)
        {
            const Result result = voice.decoder->Seek(frame);
            // Leaving before the window is touched keeps the voice's bookkeeping as it was when
            // the seek fails.
            if (result != Result::Ok)
                return result;
        }
        else
            system.ResetStream(sound->stream, frame);
        // The window still holds frames of the old place, so it is emptied, its read offset
        // cleared and its start set to the new frame. Clearing sourceEnded matters after a seek
        // back from the end, as the old mark would otherwise stand.
        voice.windowCount = 0;
        voice.window32 = 0;
        voice.windowSource = frame;
        voice.sourceEnded = false;
        return Result::Ok;
    });
}

// Reports the position within the sound, rounded down. Since setPosition rounds down too, a round
// trip can lose one: 1 ms at 44100 Hz becomes frame 44, which reads back as 0 ms.
Result Channel::getPosition(unsigned* position, TimeUnit unit)
{
    if (!position)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        SoundImpl* sound = voice.sound;
        if (!sound)
            return Result::BadCommand;
        // A windowed voice is at the window's first source frame plus the whole frames read from
        // it: start 66150 with an offset of 10.5 gives 66160. A Sample position below zero is
        // reported as 0.
        uint64_t frame = sound->kind == SoundKind::Sample ? uint64_t(std::max<int64_t>(voice.position32 >> 32, 0))
                                                          : voice.windowSource + (voice.window32 >> 32);
        // Folds a position that has run past the end back into the sound: frame 2300 of a
        // 1000-frame sound is reported as 300, and frame 1000 as 0.
        if (sound->length != kUnknownLength && sound->length > 0)
            frame %= sound->length;
        uint64_t value = frame;
        if (unit == TimeUnit::Ms)
            value = frame * 1000 / uint64_t(std::max(sound->rate, 1));
        else if (unit == TimeUnit::PcmBytes)
            value = frame * uint64_t(sound->channels) * uint64_t(std::max(1, BytesPerSample(sound->format)));
        else if (unit != TimeUnit::Pcm)
            return Result::InvalidParam;
        *position = unsigned(std::min<uint64_t>(value, 0xFFFFFFFFu));
        return Result::Ok;
    });
}

Result Channel::setDelay(DelayType type, uint64_t dspclock)
{
    // With other types refused here, the choice below can treat whatever is not the start as the
    // end.
    if (type != DelayType::DspClockStart && type != DelayType::DspClockEnd)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        (type == DelayType::DspClockStart ? voice.startClock : voice.endClock) = dspclock;
        return Result::Ok;
    });
}

Result Channel::getDelay(DelayType type, uint64_t* dspclock)
{
    if (!dspclock || (type != DelayType::DspClockStart && type != DelayType::DspClockEnd))
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        *dspclock = type == DelayType::DspClockStart ? voice.startClock : voice.endClock;
        return Result::Ok;
    });
}

// Either pointer may be null to keep that value. Both are checked before either is stored, so a
// bad velocity does not leave a new position behind.
Result Channel::set3DAttributes(const Vector3* pos, const Vector3* vel)
{
    if ((pos && !FiniteVector(*pos)) || (vel && !FiniteVector(*vel)))
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        if (pos)
            voice.position = *pos;
        if (vel)
            voice.velocity = *vel;
        return Result::Ok;
    });
}

Result Channel::get3DAttributes(Vector3* pos, Vector3* vel)
{
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        if (pos)
            *pos = voice.position;
        if (vel)
            *vel = voice.velocity;
        return Result::Ok;
    });
}

Result Channel::set3DMinMaxDistance(float mindistance, float maxdistance)
{
    // Equal distances are allowed, and so is zero; only a maximum below the minimum is refused.
    if (!std::isfinite(mindistance) || !std::isfinite(maxdistance) || mindistance < 0 || maxdistance < mindistance)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        voice.minDistance = mindistance;
        voice.maxDistance = maxdistance;
        return Result::Ok;
    });
}

Result Channel::get3DMinMaxDistance(float* mindistance, float* maxdistance)
{
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        if (mindistance)
            *mindistance = voice.minDistance;
        if (maxdistance)
            *maxdistance = voice.maxDistance;
        return Result::Ok;
    });
}

Result Channel::set3DConeSettings(float inside, float outside, float outsidevolume)
{
    // With inside at least 0, outside at most 360 and inside not above outside, both angles lie in
    // 0 to 360.
    if (!std::isfinite(inside) || !std::isfinite(outside) || !std::isfinite(outsidevolume) || inside < 0 ||
        outside > 360 || inside > outside || outsidevolume < 0 || outsidevolume > 1)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        voice.coneInside = inside;
        voice.coneOutside = outside;
        voice.coneOutsideVolume = outsidevolume;
        return Result::Ok;
    });
}

Result Channel::get3DConeSettings(float* inside, float* outside, float* outsidevolume)
{
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        if (inside)
            *inside = voice.coneInside;
        if (outside)
            *outside = voice.coneOutside;
        if (outsidevolume)
            *outsidevolume = voice.coneOutsideVolume;
        return Result::Ok;
    });
}

Result Channel::set3DConeOrientation(const Vector3* orientation)
{
    if (!orientation || !FiniteVector(*orientation))
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        // Stored as given, without being scaled to unit length.
        voice.coneOrientation = *orientation;
        return Result::Ok;
    });
}

Result Channel::set3DDopplerLevel(float level)
{
    // Unlike the pan, the 3D levels and the spread are refused when out of range, not clamped, and
    // the old value stays.
    if (!std::isfinite(level) || level < 0 || level > 5)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        voice.dopplerLevel = level;
        return Result::Ok;
    });
}

Result Channel::get3DDopplerLevel(float* level)
{
    if (!level)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        *level = voice.dopplerLevel;
        return Result::Ok;
    });
}

Result Channel::set3DPanLevel(float level)
{
    if (!std::isfinite(level) || level < 0 || level > 1)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        voice.panLevel = level;
        return Result::Ok;
    });
}

Result Channel::get3DPanLevel(float* level)
{
    if (!level)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        *level = voice.panLevel;
        return Result::Ok;
    });
}

Result Channel::set3DSpread(float angle)
{
    if (!std::isfinite(angle) || angle < 0 || angle > 360)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        voice.spread = angle;
        return Result::Ok;
    });
}

Result Channel::get3DSpread(float* angle)
{
    if (!angle)
        return Result::InvalidParam;
    return WithVoice(*this, [&](SystemImpl&, Voice& voice) {
        *angle = voice.spread;
        return Result::Ok;
    });
}
} // namespace AudioKit
