// The reverberator (our design): the input's high frequencies shaped by
// room HF, a pre-delay line with six early-reflection taps, then eight
// damped feedback combs per side whose feedback gives the decay time (and
// the HF decay ratio at the HF reference), diffused by four all-passes.
#include "Platform/AudioKit/AudioKit_Local.h"

#include <algorithm>
#include <cmath>

namespace AudioKit
{
namespace
{
constexpr int kCombs = 8;
constexpr int kAllPasses = 4;
constexpr int kTaps = 6;
// All eight lengths are prime, so the combs' echoes seldom fall together and ring as one pitch. At
// 44.1 kHz and full density the used lengths are exactly these values.
constexpr int kCombLengths[kCombs] = {1103, 1181, 1277, 1361, 1427, 1493, 1559, 1621}; // at 44.1 kHz
constexpr int kAllPassLengths[kAllPasses] = {563, 443, 347, 229};
// Added to each delay length of the second side, so the two sides produce different tails from the
// same input.
constexpr int kStereoSpread = 23;
constexpr float kTapSeconds[kTaps] = {0.0f, 0.0043f, 0.0089f, 0.0131f, 0.0187f, 0.0233f};
constexpr float kTapGains[kTaps] = {1.0f, 0.82f, 0.67f, 0.55f, 0.45f, 0.37f};

// 2000 millibels are a factor of ten in amplitude: -2000 gives 0.1 and 0 gives 1. At -10000 and
// below the gain is exactly zero rather than a tiny remainder.
float MillibelsToGain(float millibels) { return millibels <= -10000 ? 0.0f : std::pow(10.0f, millibels / 2000.0f); }

// The coefficient a of y = (1 - a) x + a y' whose gain at w is h (0 < h <= 1).
float OnePoleFor(float h, float w)
{
    // A gain of 1 would make a2 zero below and divide by it; no filtering is needed there anyway.
    if (h >= 0.9999f)
        return 0;
    h = std::max(h, 0.0001f);
    // Squaring the filter's gain and setting it to g2 gives a2·a² + b·a + a2 = 0. The two roots
    // multiply to 1, and the one taken here lies below 1, which keeps the filter stable. With h =
    // 0.5 and w = pi/2, a2 = -0.75 and b = 2, so a is about 0.451.
    const double g2 = double(h) * h, a2 = g2 - 1, b = 2 - 2 * g2 * std::cos(double(w));
    const double root = (-b + std::sqrt(std::max(0.0, b * b - 4 * a2 * a2))) / (2 * a2);
    return float(std::clamp(root, 0.0, 0.999));
}

// The line points into the reverb's single memory block and is not owned. Only the first `used` of
// its `length` samples circulate, so density can change without reallocating.
struct Comb
{
    float* line = nullptr;
    unsigned length = 1, used = 1, position = 0;
    float feedback = 0, damping = 0, state = 0;
};

struct AllPass
{
    float* line = nullptr;
    unsigned length = 1, position = 0;
};
} // namespace

// Allocate must succeed before Process runs, since it sets the line pointers. Set may be called
// again between blocks: it changes gains, offsets and coefficients but keeps the sounding tail.
class SfxReverb
{
public:
    explicit SfxReverb(int rate) : m_Rate(float(rate)) {}

    bool Allocate()
    {
        const float scale = m_Rate / 44100.0f;
        size_t total = 0;
        // Room for the longest delays that Set lets through, so an offset stays below the ring's
        // length. At 44.1 kHz this is 18669 frames, while the late offset reaches at most 17640.
        m_PreLength = unsigned((0.3f + 0.1f + kTapSeconds[kTaps - 1]) * m_Rate) + 2;
        total += size_t(m_PreLength) * 2;
        for (int side = 0; side < 2; ++side)
        {
            for (int i = 0; i < kCombs; ++i)
            {
                m_Combs[side][i].length = unsigned(float(kCombLengths[i] + side * kStereoSpread) * scale) + 1;
                total += m_Combs[side][i].length;
            }
            for (int i = 0; i < kAllPasses; ++i)
            {
                m_AllPasses[side][i].length = unsigned(float(kAllPassLengths[i] + side * kStereoSpread) * scale) + 1;
                total += m_AllPasses[side][i].length;
            }
        }
        // One block serves every line. The second pass must hand out the same lengths in the same
        // amounts as were summed above, or the lines would overlap or run past the end.
        if (!m_Memory.Resize(total))
            return false;
        float* next = m_Memory.Data();
        m_Pre = next;
        next += size_t(m_PreLength) * 2;
        for (int side = 0; side < 2; ++side)
        {
            for (Comb& comb : m_Combs[side])
            {
                comb.line = next;
                next += comb.length;
            }
            for (AllPass& pass : m_AllPasses[side])
            {
                pass.line = next;
                next += pass.length;
            }
        }
        return true;
    }

    void Set(const FMOD_REVERB_PROPERTIES& p, float dryLevel)
    {
        m_Dry = MillibelsToGain(dryLevel);
        // Process applies the room gain to the input of the delay line, so it scales reflections
        // and tail alike but leaves the dry signal alone.
        m_Room = MillibelsToGain(float(std::clamp(p.Room, -10000, 0)));
        m_Reflections = MillibelsToGain(float(std::clamp(p.Reflections, -10000, 1000)));
        m_Late = MillibelsToGain(float(std::clamp(p.Reverb, -10000, 2000)));
        // Kept below half the sample rate, so that w stays under pi.
        const float hfReference = std::clamp(p.HFReference, 20.0f, 0.45f * m_Rate);
        const float w = 2 * 3.14159265f * hfReference / m_Rate;
        m_InputDamping = OnePoleFor(MillibelsToGain(float(std::clamp(p.RoomHF, -10000, 0))), w);
        const float reflectionsDelay = std::clamp(p.ReflectionsDelay, 0.0f, 0.3f);
        const float reverbDelay = std::clamp(p.ReverbDelay, 0.0f, 0.1f);
        m_TapStart = unsigned(reflectionsDelay * m_Rate);
        for (int t = 0; t < kTaps; ++t)
            m_TapOffsets[t] = m_TapStart + unsigned(kTapSeconds[t] * m_Rate);
        m_LateOffset = unsigned((reflectionsDelay + reverbDelay) * m_Rate);
        const float decay = std::clamp(p.DecayTime, 0.1f, 20.0f);
        const float hfDecay = decay * std::clamp(p.DecayHFRatio, 0.1f, 2.0f);
        // Density 0 uses 60% of each comb line and density 100 uses all but one sample. Shorter
        // loops get less feedback below, so the decay time holds.
        const float density = 0.6f + 0.4f * std::clamp(p.Density, 0.0f, 100.0f) / 100.0f;
        for (int side = 0; side < 2; ++side)
            for (Comb& comb : m_Combs[side])
            {
                comb.used = std::max(1u, unsigned(float(comb.length - 1) * density));
                // The loop may just have become shorter than the position, which would then stand
                // outside it.
                if (comb.position >= comb.used)
                    comb.position = 0;
                const float seconds = float(comb.used) / m_Rate;
                // Each trip round the loop must lose its share of 60 dB over the decay time. A
                // loop of 1103 samples at 44.1 kHz lasts 0.025 s, so a 1 s decay gives a feedback
                // of about 0.841.
                comb.feedback = std::pow(10.0f, -3.0f * seconds / decay);
                const float hfFeedback = std::pow(10.0f, -3.0f * seconds / hfDecay);
                // The damping filter supplies the extra loss at the HF reference. It can only
                // lower highs, so an HF ratio above 1 is held to a gain of 1 and the highs decay
                // like the lows.
                comb.damping = OnePoleFor(std::min(1.0f, hfFeedback / comb.feedback), w);
            }
        // Gives 0.25 to 0.70, always below 1, as the all-pass feedback needs to die away.
        m_Diffusion = 0.25f + 0.45f * std::clamp(p.Diffusion, 0.0f, 100.0f) / 100.0f;
    }

    void Reset()
    {
        // All delay lines live in this block; positions and filter states do not and are reset one
        // by one. Coefficients stay, so Set need not be repeated.
        m_Memory.Clear();
        for (int side = 0; side < 2; ++side)
        {
            m_Input[side] = 0;
            for (Comb& comb : m_Combs[side])
                comb.state = 0, comb.position = 0;
            for (AllPass& pass : m_AllPasses[side])
                pass.position = 0;
        }
        m_PrePosition = 0;
    }

    void Process(const float* in, float* out, unsigned frames)
    {
        const float combScale = 1.0f / kCombs;
        for (unsigned i = 0; i < frames; ++i)
        {
            // Inputs are stored before the taps are read, because the first tap and the late
            // offset can be zero and must then find the current frame.
            for (int side = 0; side < 2; ++side)
            {
                const float x = in[2 * i + side];
                m_Input[side] = (1 - m_InputDamping) * x * m_Room + m_InputDamping * m_Input[side];
                m_Pre[2 * m_PrePosition + side] = m_Input[side];
            }
            for (int side = 0; side < 2; ++side)
            {
                float early = 0;
                for (int t = 0; t < kTaps; ++t)
                    early += kTapGains[t] * m_Pre[2 * Behind(m_TapOffsets[t]) + side];
                const float lateIn = m_Pre[2 * Behind(m_LateOffset) + side];
                float late = 0;
                for (Comb& comb : m_Combs[side])
                {
                    const float delayed = comb.line[comb.position];
                    comb.state = (1 - comb.damping) * delayed + comb.damping * comb.state;
                    // A fading tail would otherwise sink into denormal floats, which are very slow
                    // on many processors.
                    if (std::fabs(comb.state) < 1e-25f)
                        comb.state = 0;
                    // The damped state feeds the loop, while the undamped sample goes to the
                    // output. Highs therefore fade a little more on each trip.
                    comb.line[comb.position] = lateIn + comb.feedback * comb.state;
                    if (++comb.position >= comb.used)
                        comb.position = 0;
                    late += delayed;
                }
                late *= combScale;
                for (AllPass& pass : m_AllPasses[side])
                {
                    const float delayed = pass.line[pass.position];
                    // The same coefficient is used with opposite signs forward and back, so all
                    // frequencies keep their level and are only spread in time. Changing one sign
                    // alone would colour the sound.
                    const float y = delayed - m_Diffusion * late;
                    pass.line[pass.position] = late + m_Diffusion * y;
                    if (++pass.position >= pass.length)
                        pass.position = 0;
                    late = y;
                }
                // This input sample is read for the last time just before the write, so in and out
                // may be the same buffer.
                out[2 * i + side] = m_Dry * in[2 * i + side] + m_Reflections * early * 0.3f + m_Late * late;
            }
            if (++m_PrePosition >= m_PreLength)
                m_PrePosition = 0;
        }
    }

private:
    unsigned Behind(unsigned offset) const
    {
        // Adding the length before subtracting avoids unsigned underflow. With length 18669,
        // position 10 and offset 100, the result is 18579. The offset must not exceed the length.
        return m_PrePosition >= offset ? m_PrePosition - offset : m_PrePosition + m_PreLength - offset;
    }

    float m_Rate;
    KitBuffer<kMemoryDspBuffer> m_Memory;
    float* m_Pre = nullptr;
    unsigned m_PreLength = 1, m_PrePosition = 0;
    unsigned m_TapStart = 0, m_TapOffsets[kTaps] = {}, m_LateOffset = 0;
    Comb m_Combs[2][kCombs];
    AllPass m_AllPasses[2][kAllPasses];
    float m_Input[2] = {};
    float m_Dry = 1, m_Room = 0, m_Reflections = 0, m_Late = 1, m_InputDamping = 0, m_Diffusion = 0.7f;
};

SfxReverb* CreateSfxReverb(int sampleRate)
{
    SfxReverb* reverb = KitNew<SfxReverb>(kMemoryDspBuffer, sampleRate);
    if (reverb && !reverb->Allocate())
    {
        KitDelete(reverb, kMemoryDspBuffer);
        return nullptr;
    }
    // The default properties and a dry level of 0 (gain 1) make the reverb usable before the first
    // explicit settings arrive.
    if (reverb)
        reverb->Set(FMOD_REVERB_PROPERTIES(), 0);
    return reverb;
}

void DestroySfxReverb(SfxReverb* reverb) { KitDelete(reverb, kMemoryDspBuffer); }

void SetSfxReverbProperties(SfxReverb* reverb, const FMOD_REVERB_PROPERTIES& properties, float dryLevel)
{
    reverb->Set(properties, dryLevel);
}

void ProcessSfxReverb(SfxReverb* reverb, const float* in, float* out, unsigned frames) { reverb->Process(in, out, frames); }

void ResetSfxReverb(SfxReverb* reverb) { reverb->Reset(); }
} // namespace AudioKit
