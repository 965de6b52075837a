// The mix of one block: each voice rendered from its sound (linear
// resampling) or unit, placed by its start and end delays, given its 2D/3D
// gains and added to its group and to the reverb send; the 3D reverbs heard
// at the listener; then the groups, children first, each through its volume
// and its units, into the master group and the output.
#include "Platform/AudioKit/Mixer_Local.h"

#include <algorithm>
#include <cmath>

namespace AudioKit
{
namespace
{
// Produces stereo audio in fixed blocks. MixFrames serves requests of any length from a staging
// buffer, which MixBlock refills one block at a time under the system's recursive lock. MixBlock
// clears the buses, lets MixVoice add each voice to its group and to the reverb send, runs the
// reverbs on that send, and then has FinishGroup fold the group tree into the master. Buffers are
// shared between these stages, so their order matters: reverbOut first serves as silent input and
// later collects the reverbs, and unitBuffer holds first the reverb output and then unit output.
// Source positions are 32.32 fixed point, with whole frames in the high half.
constexpr float kMixPi = 3.14159265358979f;
constexpr double kSpeedOfSound = 340.0;
// Caps a 32.32 step at 64 * 2^32 = 2^38, so that even an infinite ratio converts to an integer
// that fits in 64 bits.
constexpr double kMaxStep = 64.0; // frames of the source per mixed frame

// Millibels are hundredths of a decibel, and 2000 of them make a factor of ten in amplitude: -600
// gives 10^-0.3, about 0.5. From -10000 down the gain is exactly zero, which lets the send be
// skipped.
float MillibelsToGain(int millibels) { return millibels <= -10000 ? 0.0f : std::pow(10.0f, float(millibels) / 2000.0f); }

Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const Vector3& v) { return std::sqrt(Dot(v, v)); }

// Left and right gains of a constant-power pan at azimuth (radians, 0 ahead).
void PanAt(float azimuth, float& left, float& right)
{
    // The sine folds the rear onto the front: 135 degrees pans like 45 degrees.
    const float position = std::sin(azimuth); // -1 left .. 1 right
    // Maps -1..1 to an angle of 0..pi/2, so the squares of the two gains add up to 1. In the
    // centre theta is pi/4 and both gains are about 0.707.
    const float theta = (position + 1) * kMixPi / 4;
    left = std::cos(theta);
    right = std::sin(theta);
}

// Constant-power gains of a source spread evenly over the arc from..to (radians).
void PanOver(float from, float to, float& left, float& right)
{
    // Also catches an arc whose end lies before its start, as a negative spread would give; it
    // collapses to the point at from.
    if (to - from < 1e-6f)
    {
        PanAt(from, left, right);
        return;
    }
    // Midpoints: a full circle is sampled evenly, its ends not twice.
    constexpr int kPoints = 8;
    float leftPower = 0, rightPower = 0;
    for (int i = 0; i < kPoints; ++i)
    {
        float l, r;
        // For a full circle from -180 to 180 degrees the points are 45 degrees apart, starting at
        // -157.5.
        PanAt(from + (to - from) * (float(i) + 0.5f) / kPoints, l, r);
        leftPower += l * l;
        rightPower += r * r;
    }
    // Powers are averaged, not amplitudes. Each point's two powers add up to 1, so their means do
    // too, and widening the spread leaves the total power unchanged.
    left = std::sqrt(leftPower / kPoints);
    right = std::sqrt(rightPower / kPoints);
}

// The voice's per-block gains: matrix (input L/R to output L/R) times the
// direct gain, the send gain, and the doppler factor.
struct VoiceGains
{
    float matrix[4] = {}; // LL, LR, RL, RR
    float send[4] = {};   // the same into the reverb send
    bool sends = false;
    // Multiplies the voice's frequency in MixVoice; 2D voices keep the 1.
    double doppler = 1;
};

// Starts from the 2D pan, blends in the position for a 3D voice, and scales the result once for
// the direct path and once for the reverb send. It can run the user's rolloff callback, so the
// caller has to check afterwards that the voice still exists.
VoiceGains ComputeGains(SystemImpl& system, int index, int inputs)
{
    Voice& voice = system.voices[size_t(index)];
    VoiceGains gains;
    float matrix[4];
    const float pan = std::clamp(voice.pan, -1.0f, 1.0f);
    // A balance, not a constant-power pan: the centre leaves both sides at 1, and pan 0.5 gives
    // left 0.5 and right 1.
    const float left2D = std::min(1.0f, 1 - pan), right2D = std::min(1.0f, 1 + pan);
    if (inputs == 1)
    {
        matrix[0] = left2D;
        matrix[1] = right2D;
        matrix[2] = matrix[3] = 0;
    }
    else
    {
        matrix[0] = left2D;
        matrix[1] = 0;
        matrix[2] = 0;
        matrix[3] = right2D;
    }
    // Mute merely zeroes the gain; the voice is still rendered, so its position moves on.
    float gain = voice.mute ? 0.0f : voice.volume;
    float distanceGain = 1;
    if (voice.mode & FMOD_3D)
    {
        const Vector3 relative = Sub(voice.position, system.listenerPosition);
        const float distance = Length(relative);
        // Without a rolloff callback, distance does not weaken the voice at all. A negative,
        // infinite or NaN answer from the callback counts as silence, so that it cannot spread
        // into the mix.
        if (system.rolloff)
        {
            const float rolloff = system.rolloff(system.HandleOf(index), distance);
            distanceGain = std::isfinite(rolloff) && rolloff > 0 ? rolloff : 0.0f;
        }
        // Cone: the angle between the source's facing and the way to the listener.
        const float orientationLength = Length(voice.coneOrientation);
        // A zero orientation or distance has no direction and would divide by zero; an inside
        // angle of 360 covers everything.
        if (orientationLength > 1e-6f && distance > 1e-6f && voice.coneInside < 360)
        {
            // relative points from the listener to the source, so the minus turns it towards the
            // listener.
            const float cosine = -Dot(voice.coneOrientation, relative) / (orientationLength * distance);
            // Doubled because cone angles are full widths: a listener 45 degrees off the axis
            // counts as 90. The clamp stops rounding from pushing acos out of its range into NaN.
            // With inside 90, outside 180 and outside volume 0.5, an angle of 135 gives 1 - 0.5 *
            // 45 / 90 = 0.75.
            const float angle = 2 * std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 180 / kMixPi;
            float cone = 1;
            if (angle >= voice.coneOutside)
                cone = voice.coneOutsideVolume;
            else if (angle > voice.coneInside)
                cone = 1 + (voice.coneOutsideVolume - 1) * (angle - voice.coneInside) / (voice.coneOutside - voice.coneInside);
            distanceGain *= cone;
        }
        // Doppler along the line between them.
        if (distance > 1e-6f)
        {
            const Vector3 direction{relative.x / distance, relative.y / distance, relative.z / distance};
            const double level = double(voice.dopplerLevel) * double(system.dopplerScale);
            const double speed = kSpeedOfSound * double(system.distanceFactor);
            // The direction runs from listener to source, so a positive source speed means moving
            // away, and a positive listener speed means closing in.
            const double away = double(Dot(voice.velocity, direction)) * level;
            const double towards = double(Dot(system.listenerVelocity, direction)) * level;
            const double numerator = std::max(0.0, speed + towards);
            // The floor of 5 percent keeps the divisor positive when the source approaches at or
            // beyond the speed of sound. At unit scales, a source leaving at 34 gives 340 / 374,
            // about 0.91 of the pitch.
            const double denominator = std::max(speed * 0.05, speed + away);
            gains.doppler = std::clamp(numerator / denominator, 0.0, 20.0);
        }
        // Positional pan, widened by the spread, blended by the pan level.
        const Vector3 right = Cross(system.listenerUp, system.listenerForward);
        // Projects onto the listener's right and forward axes; height above the listener does not
        // enter the azimuth.
        const float x = Dot(relative, right), z = Dot(relative, system.listenerForward);
        const float azimuth = distance > 1e-6f ? std::atan2(x, z) : 0.0f;
        const float spread = voice.spread * kMixPi / 180;
        float positional[4];
        // A mono source covers the whole arc; a stereo one's left input its left half.
        if (inputs == 1)
        {
            PanOver(azimuth - spread / 2, azimuth + spread / 2, positional[0], positional[1]);
            positional[2] = positional[3] = 0;
        }
        else
        {
            // With a spread of 90 degrees straight ahead, the left input covers -45 to 0 and the
            // right input 0 to 45. With no spread both inputs sit at the same point.
            PanOver(azimuth - spread / 2, azimuth, positional[0], positional[1]);
            PanOver(azimuth, azimuth + spread / 2, positional[2], positional[3]);
        }
        // At 0 the 2D pan alone decides the sides, yet rolloff, cone and doppler still apply,
        // since they lie outside this blend.
        const float level = std::clamp(voice.panLevel, 0.0f, 1.0f);
        for (int i = 0; i < 4; ++i)
            matrix[i] = (1 - level) * matrix[i] + level * positional[i];
    }
    gain *= distanceGain;
    const float direct = gain * MillibelsToGain(voice.reverb.Direct);
    // Built from gain and not from direct, so a voice with its direct path turned down can still
    // be heard through the reverb.
    const float send = gain * MillibelsToGain(voice.reverb.Room);
    for (int i = 0; i < 4; ++i)
    {
        gains.matrix[i] = matrix[i] * direct;
        gains.send[i] = matrix[i] * send;
    }
    gains.sends = send > 0;
    return gains;
}

// Frames of a decoded sample, resampled; returns false when the voice ended.
bool RenderSample(Voice& voice, const SoundImpl& sound, float* out, unsigned frames, double ratio, int outputs,
                  unsigned* rendered)
{
    const int64_t length = int64_t(sound.length);
    *rendered = 0;
    if (length == 0)
        return false;
    const int channels = sound.channels;
    const float* data = sound.pcm;
    const bool loop = (voice.mode & FMOD_LOOP_NORMAL) != 0;
    // A ratio of 1.5 becomes 1.5 * 2^32. The clamp has to come before the rounding, which could
    // overflow otherwise.
    const int64_t step = int64_t(std::llround(std::clamp(ratio, -kMaxStep, kMaxStep) * 4294967296.0));
    const int64_t end = length << 32;
    int64_t position = voice.position32;
    unsigned i = 0;
    if (step > 0 && channels <= 2)
    {
        // The frames whose neighbour lies inside the sound need no checks.
        const int64_t last = (length - 1) << 32;
        // Counts the steps that start before the last frame, rounded up. With 4 frames, position 0
        // and a step of 1.5, the last frame is 3 and room is 2: positions 0 and 1.5 qualify, while
        // 3 has no right-hand neighbour.
        const int64_t room = position < last ? (last - position - 1) / step + 1 : 0;
        const unsigned safe = unsigned(std::min<int64_t>(room, frames));
        if (channels == 1)
            for (; i < safe; ++i, position += step)
            {
                const float* a = data + (position >> 32);
                // The cast keeps the low 32 bits, which are the fraction between two frames.
                const float t = float(uint32_t(position)) * (1.0f / 4294967296.0f);
                out[i] = a[0] + (a[1] - a[0]) * t;
            }
        else
            for (; i < safe; ++i, position += step)
            {
                const float* a = data + 2 * (position >> 32);
                const float t = float(uint32_t(position)) * (1.0f / 4294967296.0f);
                out[2 * i] = a[0] + (a[2] - a[0]) * t;
                out[2 * i + 1] = a[1] + (a[3] - a[1]) * t;
            }
        *rendered = i;
        // A step above one frame can jump from the fast loop past the end, and a voice may also
        // enter here already parked there. Both must be settled before the loop below, which reads
        // at the position before testing it.
        if (position >= end)
        {
            if (!loop)
            {
                voice.position32 = end;
                return false;
            }
            // The remainder keeps the overshoot, so a loop does not lose its fraction of a frame
            // at the seam.
            position %= end;
        }
    }
    for (; i < frames; ++i)
    {
        const int64_t index = position >> 32;
        const float t = float(uint32_t(position)) * (1.0f / 4294967296.0f);
        // The last frame blends into the first one when looping, and otherwise into silence (-1
        // selects a null neighbour).
        const int64_t next = index + 1 < length ? index + 1 : (loop ? 0 : -1);
        const float* a = data + index * channels;
        const float* b = next >= 0 ? data + next * channels : nullptr;
        if (channels == 1)
        {
            const float va = a[0], vb = b ? b[0] : 0.0f;
            out[i] = va + (vb - va) * t;
        }
        else if (channels == 2)
        {
            for (int c = 0; c < 2; ++c)
            {
                const float va = a[c], vb = b ? b[c] : 0.0f;
                out[2 * i + c] = va + (vb - va) * t;
            }
        }
        else
        {
            // More than two channels: even ones to the left, odd ones to the right.
            float sums[2] = {0, 0};
            for (int c = 0; c < channels; ++c)
            {
                const float va = a[c], vb = b ? b[c] : 0.0f;
                sums[c & 1] += va + (vb - va) * t;
            }
            // Averages each side: six channels put three on either side, and the scale is 1/3.
            const float scale = 2.0f / float(channels);
            out[2 * i] = sums[0] * scale;
            out[2 * i + 1] = sums[1] * scale;
        }
        (void)outputs;
        *rendered = i + 1;
        position += step;
        if (position >= end || position < 0)
        {
            if (!loop)
            {
                voice.position32 = position < 0 ? 0 : end;
                return false;
            }
            // The C++ remainder keeps the sign, so backward play needs the extra addition: in a
            // 4-frame sound, -0.5 becomes 3.5.
            position %= end;
            if (position < 0)
                position += end;
        }
    }
    voice.position32 = position;
    return true;
}

// More frames into a sequential voice's window. False when none came
// (starved, or the source ended: sourceEnded tells which).
bool Pull(SystemImpl& system, Voice& voice, bool waitForStreams)
{
    SoundImpl& sound = *voice.sound;
    const unsigned channels = unsigned(sound.channels);
    // Drop what lies before the frame being read.
    const unsigned drop = std::min<unsigned>(unsigned(voice.window32 >> 32), voice.windowCount);
    if (drop > 0)
    {
        float* data = voice.window.Data();
        std::copy(data + size_t(drop) * channels, data + size_t(voice.windowCount) * channels, data);
        voice.windowCount -= drop;
        voice.windowSource += drop;
        // Takes off whole frames and leaves the fraction, so the resampling phase survives the
        // move.
        voice.window32 -= uint64_t(drop) << 32;
    }
    const unsigned space = kWindowFrames - voice.windowCount;
    if (space == 0)
        return false;
    float* target = voice.window.Data() + size_t(voice.windowCount) * channels;
    unsigned got = 0;
    if (sound.kind == SoundKind::Compressed)
    {
        const bool loop = (voice.mode & FMOD_LOOP_NORMAL) != 0;
        // The second attempt is for looping: the first meets the end and rewinds, the second reads
        // from the start. The limit also stops a looping source without frames from spinning here
        // forever.
        for (int attempt = 0; attempt < 2 && got == 0; ++attempt)
        {
            const Result result = voice.decoder->Read(target, space, &got);
            if (result == Result::FileEof && got == 0)
            {
                if (!loop || voice.decoder->Seek(0) != Result::Ok)
                {
                    voice.sourceEnded = true;
                    return false;
                }
                continue;
            }
            if (result != Result::Ok && result != Result::FileEof)
            {
                voice.sourceEnded = true;
                return false;
            }
        }
    }
    else
    {
        StreamState& stream = *sound.stream;
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            const uint64_t read = stream.read.load(std::memory_order_relaxed);
            const uint64_t written = stream.written.load(std::memory_order_acquire);
            if (written > read)
            {
                // The counters keep growing and are reduced to a ring slot when used: with
                // capacity 1000, read 998 and 4 frames to take, the slots are 998, 999, 0 and 1.
                const uint64_t take = std::min<uint64_t>(written - read, space);
                for (uint64_t i = 0; i < take; ++i)
                {
                    const float* from = stream.ring.Data() + size_t((read + i) % stream.capacity) * channels;
                    std::copy(from, from + channels, target + size_t(i) * channels);
                }
                // Stored with release after the copy, so a writer that acquires the new value does
                // not reuse slots still being read.
                stream.read.store(read + take, std::memory_order_release);
                stream.pristine = false;
                got = unsigned(take);
                if (system.streams)
                    system.streams->Wake();
                break;
            }
            // Tested once the ring is drained, so frames already buffered play out before the
            // voice ends.
            if (stream.endAt.load(std::memory_order_acquire) == read)
            {
                voice.sourceEnded = true;
                return false;
            }
            // Real-time mixing does not wait for the stream and reports starvation instead; a
            // non-realtime output fills the ring right here and tries once more.
            if (!waitForStreams || attempt > 0 || !system.streams)
                return false;
            system.streams->FillNow();
        }
    }
    voice.windowCount += got;
    return got > 0;
}

// Frames of an encoded sample or a stream, resampled through the window.
// False when the voice ended; a starved stream stops early and holds its place.
bool RenderSequential(SystemImpl& system, Voice& voice, float* out, unsigned frames, double ratio, bool wait,
                      unsigned* rendered)
{
    *rendered = 0;
    // Written as a negation so that NaN is caught as well and does not reach the rounding below.
    if (!(ratio > 0))
        return true; // sequential sources do not play backwards: silent, held
    const int channels = voice.sound->channels;
    const uint64_t step = uint64_t(std::llround(std::min(ratio, kMaxStep) * 4294967296.0));
    for (unsigned i = 0; i < frames; ++i)
    {
        unsigned index = unsigned(voice.window32 >> 32);
        // Interpolation needs the frame after index too. It is a loop because one pull may not
        // reach far enough after a large step.
        while (index + 1 >= voice.windowCount && !voice.sourceEnded)
        {
            const bool pulled = Pull(system, voice, wait);
            index = unsigned(voice.window32 >> 32); // the window moved
            if (!pulled)
            {
                // Returning true with fewer frames rendered keeps the voice alive; window32 has
                // not moved past the missing frame, so playback resumes there.
                if (!voice.sourceEnded)
                    return true; // starved
                break;
            }
        }
        // After the source has ended, its last frame still plays, fading towards silence; the
        // voice ends once the position passes it.
        if (index >= voice.windowCount)
            return false;
        const float t = float(uint32_t(voice.window32)) * (1.0f / 4294967296.0f);
        const float* a = voice.window.Data() + size_t(index) * unsigned(channels);
        const float* b = index + 1 < voice.windowCount ? a + channels : nullptr;
        if (channels <= 2)
        {
            for (int c = 0; c < channels; ++c)
            {
                const float va = a[c], vb = b ? b[c] : 0.0f;
                out[i * unsigned(channels) + unsigned(c)] = va + (vb - va) * t;
            }
        }
        else
        {
            float sums[2] = {0, 0};
            for (int c = 0; c < channels; ++c)
            {
                const float va = a[c], vb = b ? b[c] : 0.0f;
                sums[c & 1] += va + (vb - va) * t;
            }
            out[2 * i] = sums[0] * 2.0f / float(channels);
            out[2 * i + 1] = sums[1] * 2.0f / float(channels);
        }
        *rendered = i + 1;
        voice.window32 += step;
    }
    return true;
}

// One unit's processing of frames of stereo in to out (for a built-in unit
// out may be in; a custom unit gets them apart).
void RunUnit(DspImpl& dsp, float* in, float* out, unsigned frames)
{
    if (dsp.builtin && dsp.active && !dsp.bypass)
    {
        dsp.effect->Process(in, out, frames);
        return;
    }
    // The input is copied first, so an inactive, bypassed or callback-less unit passes the sound
    // through unchanged.
    if (out != in)
        std::copy(in, in + 2 * frames, out);
    if (!dsp.active || dsp.bypass || !dsp.description.read)
        return;
    dsp.description.read(&dsp.state, in, out, frames, kMixChannels, kMixChannels);
    // A unit's NaN would poison every later block of the mix.
    for (unsigned i = 0; i < 2 * frames; ++i)
        if (!std::isfinite(out[i]))
            out[i] = 0;
}

// Works depth first: each child's mix is complete, with its own volume and units applied, before
// it is added to the parent. MixBlock has to have cleared the mixes and added the voices by then.
void FinishGroup(SystemImpl& system, GroupImpl& group, unsigned frames)
{
    float* mix = group.mix.Data();
    for (GroupImpl* child : group.children)
    {
        FinishGroup(system, *child, frames);
        const float* from = child->mix.Data();
        for (unsigned i = 0; i < 2 * frames; ++i)
            mix[i] += from[i];
    }
    // Reverb joins before the master's gain and units, so master volume and mute act on it as
    // well.
    if (&group == system.master)
    {
        const float* reverb = system.reverbOut.Data();
        for (unsigned i = 0; i < 2 * frames; ++i)
            mix[i] += reverb[i];
    }
    const float gain = group.mute ? 0.0f : group.volume;
    if (gain != 1)
        for (unsigned i = 0; i < 2 * frames; ++i)
            mix[i] *= gain;
    // Units run after the volume and therefore hear the scaled signal. A muted group still runs
    // them on silence.
    ProcessChain(system, group, frames);
}
} // namespace

// Runs the units in list order, each on the result of the one before. Built-in units work in
// place; custom ones write to the shared unitBuffer, which is then copied back.
void ProcessChain(SystemImpl& system, GroupImpl& group, unsigned frames)
{
    float* mix = group.mix.Data();
    float* scratch = system.unitBuffer.Data();
    for (DspImpl* dsp : group.dsps)
    {
        if (!dsp->active || dsp->bypass)
            continue;
        if (dsp->builtin)
        {
            dsp->effect->Process(mix, mix, frames);
            continue;
        }
        RunUnit(*dsp, mix, scratch, frames);
        std::copy(scratch, scratch + 2 * frames, mix);
    }
}

// Adds one voice's part of the block to its group and to the send. False tells MixBlock to end the
// voice; true keeps it, even if it made no sound. The end clock is tested before the pause, so a
// paused voice still ends on time.
bool MixVoice(SystemImpl& system, int index, uint64_t blockStart, unsigned frames, bool waitForStreams,
              bool reverbsIdle)
{
    Voice& voice = system.voices[size_t(index)];
    if (voice.endClock != 0 && voice.endClock <= blockStart)
        return false;
    if (voice.paused)
        return true;
    unsigned offset = 0;
    if (voice.startClock > blockStart)
    {
        if (voice.startClock >= blockStart + frames)
            return true;
        // With blocks of 1024 starting at 2048, a start clock of 2148 gives offset 100 and leaves
        // 924 frames to render.
        offset = unsigned(voice.startClock - blockStart);
    }
    unsigned count = frames - offset;
    bool endsHere = false;
    // An end exactly on the block's edge is left to the first test of the next block.
    if (voice.endClock != 0 && voice.endClock < blockStart + frames)
    {
        const unsigned stop = unsigned(voice.endClock - blockStart);
        if (stop <= offset)
            return false;
        count = stop - offset;
        endsHere = true;
    }
    const int inputs = voice.sound ? std::min(voice.sound->channels, 2) : 2;
    const VoiceGains gains = ComputeGains(system, index, inputs);
    // The rolloff callback may have stopped this very voice.
    if (!voice.inUse)
        return true;

    float* source = system.voiceBuffer.Data();
    unsigned rendered = 0;
    bool alive = true;
    if (voice.dsp)
    {
        float* silence = system.reverbOut.Data(); // cleared before the voices
        RunUnit(*voice.dsp, silence, source, count);
        rendered = count;
    }
    else
    {
        const double ratio = double(voice.frequency) * gains.doppler / kMixRate;
        if (voice.sound->kind == SoundKind::Sample)
            alive = RenderSample(voice, *voice.sound, source, count, ratio, inputs, &rendered);
        else
            alive = RenderSequential(system, voice, source, count, ratio, waitForStreams, &rendered);
    }

    float* mix = voice.group->mix.Data() + 2 * size_t(offset);
    float from[4], to[4];
    for (int i = 0; i < 4; ++i)
    {
        to[i] = gains.matrix[i];
        // A new voice starts at its target gains; later blocks slide from the previous gains,
        // because a jump would click.
        from[i] = voice.gainsSet ? voice.gains[i] : to[i];
        voice.gains[i] = to[i];
    }
    voice.gainsSet = true;
    const bool ramp = from[0] != to[0] || from[1] != to[1] || from[2] != to[2] || from[3] != to[3];
    const float scale = rendered > 0 ? 1.0f / float(rendered) : 0.0f;
    if (inputs == 1)
    {
        for (unsigned i = 0; i < rendered; ++i)
        {
            // Reaches exactly 1 on the last rendered frame, so the next block starts from the
            // gains stored above.
            const float t = ramp ? float(i + 1) * scale : 1.0f;
            const float s = source[i];
            mix[2 * i] += s * (from[0] + (to[0] - from[0]) * t);
            mix[2 * i + 1] += s * (from[1] + (to[1] - from[1]) * t);
        }
    }
    else
    {
        for (unsigned i = 0; i < rendered; ++i)
        {
            const float t = ramp ? float(i + 1) * scale : 1.0f;
            const float l = source[2 * i], r = source[2 * i + 1];
            mix[2 * i] += l * (from[0] + (to[0] - from[0]) * t) + r * (from[2] + (to[2] - from[2]) * t);
            mix[2 * i + 1] += l * (from[1] + (to[1] - from[1]) * t) + r * (from[3] + (to[3] - from[3]) * t);
        }
    }
    // Filling the send is skipped when no reverb is active. Send gains are not ramped.
    if (gains.sends && !reverbsIdle)
    {
        float* send = system.sendBus.Data() + 2 * size_t(offset);
        const float* g = gains.send;
        if (inputs == 1)
            for (unsigned i = 0; i < rendered; ++i)
            {
                send[2 * i] += source[i] * g[0];
                send[2 * i + 1] += source[i] * g[1];
            }
        else
            for (unsigned i = 0; i < rendered; ++i)
            {
                send[2 * i] += source[2 * i] * g[0] + source[2 * i + 1] * g[2];
                send[2 * i + 1] += source[2 * i] * g[1] + source[2 * i + 1] * g[3];
            }
    }
    return alive && !endsHere;
}

// The lock is held for the whole block and is recursive, so a callback that enters the kit on this
// thread does not deadlock. The clock moves on by one block even when the system is not ready and
// silence is written, and it is published after the samples are in place.
void SystemImpl::MixBlock(float* out)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    const unsigned frames = blockLength;
    const uint64_t blockStart = dspClock.load(std::memory_order_relaxed);
    if (!initialized || !master)
    {
        std::fill(out, out + 2 * frames, 0.0f);
        dspClock.store(blockStart + frames, std::memory_order_release);
        return;
    }
    master->mix.Clear();
    for (GroupImpl* group : groups)
        group->mix.Clear();
    sendBus.Clear();
    reverbOut.Clear();
    const bool wait = output && output->IsNonRealtime();
    bool reverbsIdle = true;
    for (const ReverbImpl* reverb : reverbs)
        reverbsIdle = reverbsIdle && !reverb->active;
    for (size_t i = 0; i < voices.size(); ++i)
        if (voices[i].inUse && !MixVoice(*this, int(i), blockStart, frames, wait, reverbsIdle))
            EndVoice(int(i));
    reverbOut.Clear(); // it served as the units' silent input

    // 3D reverbs: full inside their minimum distance, none beyond the maximum.
    float* wet = unitBuffer.Data();
    for (ReverbImpl* reverb : reverbs)
    {
        float weight = 0;
        if (reverb->active)
        {
            const float distance = Length(Sub(listenerPosition, reverb->position));
            if (distance <= reverb->minDistance)
                weight = 1;
            else if (distance < reverb->maxDistance)
                weight = (reverb->maxDistance - distance) / (reverb->maxDistance - reverb->minDistance);
        }
        if (weight <= 0)
        {
            reverb->heard = false;
            continue;
        }
        if (!reverb->heard)
            ResetSfxReverb(reverb->processor); // no stale tail from when it was out of reach
        reverb->heard = true;
        // Each audible reverb reads the same send; their outputs are summed by weight.
        ProcessSfxReverb(reverb->processor, sendBus.Data(), wet, frames);
        float* mixed = reverbOut.Data();
        for (unsigned i = 0; i < 2 * frames; ++i)
            mixed[i] += weight * wet[i];
    }
    FinishGroup(*this, *master, frames);
    std::copy(master->mix.Data(), master->mix.Data() + 2 * frames, out);
    dspClock.store(blockStart + frames, std::memory_order_release);
}

// Splits requests of any size over whole blocks. With blocks of 1024 and requests of 480, the
// third request takes the 64 frames left over and then 416 of a fresh block.
void SystemImpl::MixFrames(float* out, unsigned frames)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    while (frames > 0)
    {
        if (stagingFrames == 0)
        {
            // Without a staging buffer the request is filled with silence, and the clock stays
            // where it is.
            if (!staging.Data())
            {
                std::fill(out, out + 2 * size_t(frames), 0.0f);
                return;
            }
            MixBlock(staging.Data());
            stagingFrames = blockLength;
        }
        const unsigned take = std::min(frames, stagingFrames);
        // stagingFrames counts what is left, so the unread part begins that many frames before the
        // block's end.
        const float* from = staging.Data() + 2 * size_t(blockLength - stagingFrames);
        std::copy(from, from + 2 * size_t(take), out);
        out += 2 * size_t(take);
        frames -= take;
        stagingFrames -= take;
    }
}
} // namespace AudioKit
