// The built-in units (our designs): a 12 dB/octave biquad low-pass and
// high-pass, a feedback echo, a soft-clipping distortion and a three-tap
// chorus. All work on the stereo mix.
#include "Platform/AudioKit/AudioKit_Local.h"

#include <algorithm>
#include <cmath>

namespace AudioKit
{
namespace
{
// Processes blocks of interleaved stereo floats through one object per effect, made by
// CreateEffect and freed by DestroyEffect. The parameter tables give the range and starting value
// of each setting, and a row's place in its table is the index SetParameter expects. The filter,
// the delay effects and the reverb carry state from one Process call to the next, which Reset
// clears without touching the settings. Units that could not get their memory still produce
// output: Echo and Chorus fall back to their dry part, and ReverbUnit passes the input through.
constexpr float kEffectPi = 3.14159265358979f;

// Each row is minimum, maximum and starting value. The starting values are repeated as member
// defaults in Biquad, Echo, Distortion and Chorus, so a change here must be made there too;
// ReverbUnit reads its table instead.
const ParameterRange kFilterRanges[] = {{10, 22000, 5000}, {1, 10, 1}};
const ParameterRange kEchoRanges[] = {{10, 5000, 500}, {0, 1, 0.5f}, {0, 1, 0}, {0, 1, 1}, {0, 1, 1}};
const ParameterRange kDistortionRanges[] = {{0, 1, 0.5f}};
const ParameterRange kChorusRanges[] = {{0, 1, 0.5f},  {0, 1, 0.5f}, {0, 1, 0.5f}, {0, 1, 0.5f},
                                        {0.1f, 100, 40}, {0, 20, 0.8f}, {0, 1, 0.03f}};
const ParameterRange kReverbRanges[] = {
    {-10000, 0, 0},      {-10000, 0, -10000}, {-10000, 0, 0},  {0.1f, 20, 1},  {0.1f, 2, 0.5f},
    {-10000, 1000, -10000}, {0, 0.3f, 0.02f}, {-10000, 2000, 0}, {0, 0.1f, 0.04f}, {0, 100, 100},
    {0, 100, 100},       {20, 20000, 5000},   {-10000, 0, 0},  {20, 10000, 250}};

// A delay effect whose line could not be had passes its dry part only.
void DryOnly(const float* in, float* out, unsigned frames, float dry)
{
    // Counts samples, not frames, as each frame holds a left and a right one.
    for (unsigned i = 0; i < 2 * frames; ++i)
        out[i] = in[i] * dry;
}

// A second-order filter whose coefficients are worked out on each parameter change and whose state
// is kept across it, so the sound runs on without a restart. State and coefficients are doubles
// because the feedback would build up rounding errors at low cutoffs.
class Biquad final : public Effect
{
public:
    Biquad(bool highPass, int rate) : m_HighPass(highPass), m_Rate(float(rate)) { Update(); }
    void SetParameter(int index, float value) override
    {
        (index == 0 ? m_Cutoff : m_Resonance) = value;
        Update();
    }
    void Reset() override
    {
        for (double& s : m_State)
            s = 0;
    }
    void Process(const float* in, float* out, unsigned frames) override
    {
        // Both sides in one loop: two independent chains keep the core busy.
        double l1 = m_State[0], l2 = m_State[1], r1 = m_State[2], r2 = m_State[3];
        const double b0 = m_B0, b1 = m_B1, b2 = m_B2, a1 = m_A1, a2 = m_A2;
        for (unsigned i = 0; i < frames; ++i)
        {
            // Transposed direct form II.
            const double xl = in[2 * i], xr = in[2 * i + 1];
            // Both inputs were read before any output is written, so in and out may be the same
            // buffer.
            const double yl = b0 * xl + l1, yr = b0 * xr + r1;
            l1 = b1 * xl - a1 * yl + l2;
            r1 = b1 * xr - a1 * yr + r2;
            l2 = b2 * xl - a2 * yl;
            r2 = b2 * xr - a2 * yr;
            out[2 * i] = float(yl);
            out[2 * i + 1] = float(yr);
        }
        // Denormals would slow every later block down.
        const double state[4] = {l1, l2, r1, r2};
        // Values below 1e-25 become exactly 0, so after the input falls silent the tail comes to
        // an end.
        for (int k = 0; k < 4; ++k)
            m_State[k] = std::fabs(state[k]) < 1e-25 ? 0 : state[k];
    }

private:
    void Update()
    {
        // Keeps the cutoff below half the rate, where sin(w) would reach 0 and then turn negative,
        // making the filter unstable. At 48000 Hz the limit is 21600, so the table's maximum of
        // 22000 is reduced.
        const double cutoff = std::fmin(double(m_Cutoff), 0.45 * double(m_Rate));
        const double w = 2.0 * double(kEffectPi) * cutoff / double(m_Rate);
        // A resonance of 1 gives the flat Butterworth response; larger values raise a peak at the
        // cutoff. It must be above 0, as alpha divides by q.
        const double q = 0.70710678 * double(m_Resonance);
        const double alpha = std::sin(w) / (2.0 * q);
        const double cw = std::cos(w);
        const double a0 = 1.0 + alpha;
        if (m_HighPass)
        {
            // The numerator adds up to 0, so a constant input is removed, while the gain at half
            // the sample rate is 1.
            m_B0 = (1.0 + cw) / 2.0 / a0;
            m_B1 = -(1.0 + cw) / a0;
        }
        else
        {
            // Here the numerator adds up to the same value as 1 + a1 + a2, so a constant input
            // passes with gain 1.
            m_B0 = (1.0 - cw) / 2.0 / a0;
            m_B1 = (1.0 - cw) / a0;
        }
        m_B2 = m_B0;
        m_A1 = -2.0 * cw / a0;
        m_A2 = (1.0 - alpha) / a0;
    }

    bool m_HighPass;
    float m_Rate;
    float m_Cutoff = 5000;
    float m_Resonance = 1;
    double m_B0 = 1, m_B1 = 0, m_B2 = 0, m_A1 = 0, m_A2 = 0;
    double m_State[4] = {};
};

// Keeps a ring of stereo frames exactly as long as the delay: the slot at m_Position holds the
// frame written one delay ago, which is played and then overwritten with the new input plus
// feedback.
class Echo final : public Effect
{
public:
    explicit Echo(int rate) : m_Rate(rate) { Resize(); }
    void SetParameter(int index, float value) override
    {
        switch (index)
        {
        case 0:
            m_DelayMs = value;
            Resize();
            break;
        case 1: m_Decay = value; break;
        case 2: m_Cross = value; break;
        case 3: m_Dry = value; break;
        default: m_Wet = value; break;
        }
    }
    void Reset() override
    {
        m_Line.Clear();
        m_Position = 0;
    }
    void Process(const float* in, float* out, unsigned frames) override
    {
        float* line = m_Line.Data();
        if (!line)
            return DryOnly(in, out, frames, m_Dry);
        // Splits the decay between a side's own echo and the other side's. A decay of 0.5 with a
        // cross of 0.2 feeds back 0.4 and 0.1, so the total stays 0.5.
        const float keep = m_Decay * (1 - m_Cross), swap = m_Decay * m_Cross;
        for (unsigned i = 0; i < frames; ++i)
        {
            float* slot = line + 2 * m_Position;
            const float left = slot[0], right = slot[1];
            const float x0 = in[2 * i], x1 = in[2 * i + 1];
            out[2 * i] = m_Dry * x0 + m_Wet * left;
            out[2 * i + 1] = m_Dry * x1 + m_Wet * right;
            slot[0] = x0 + keep * left + swap * right;
            slot[1] = x1 + keep * right + swap * left;
            if (++m_Position == m_Length)
                m_Position = 0;
        }
    }

private:
    void Resize()
    {
        // 500 ms at 48000 Hz gives 24000 frames, or 48000 floats. At least one frame is kept,
        // because the wrap test in Process would never match a length of 0.
        const unsigned length = unsigned(std::lround(double(m_DelayMs) * m_Rate / 1000.0));
        m_Length = length < 1 ? 1 : length;
        m_Position = 0;
        if (!m_Line.Resize(size_t(m_Length) * 2))
            m_Line.Reset();
        // The old contents were laid out for another length, so a change of delay drops the echoes
        // still sounding.
        m_Line.Clear();
    }

    int m_Rate;
    float m_DelayMs = 500, m_Decay = 0.5f, m_Cross = 0, m_Dry = 1, m_Wet = 1;
    KitBuffer<kMemoryDspBuffer> m_Line;
    unsigned m_Length = 1;
    unsigned m_Position = 0;
};

// Bends each sample along a curve that leaves 0, 1 and -1 in place and lifts what lies between. It
// has no memory, so there is nothing to reset.
class Distortion final : public Effect
{
public:
    void SetParameter(int, float value) override { m_Level = value; }
    void Reset() override {}
    void Process(const float* in, float* out, unsigned frames) override
    {
        // Level 1 would divide by zero below. A level of 0.5 gives k = 2, which turns 0.5 into
        // 0.75; level 0 gives k = 0 and leaves the sound unchanged.
        const float level = m_Level > 0.999f ? 0.999f : m_Level;
        const float k = 2 * level / (1 - level);
        for (unsigned i = 0; i < 2 * frames; ++i)
            out[i] = (1 + k) * in[i] / (1 + k * std::fabs(in[i]));
    }

private:
    float m_Level = 0.5f;
};

class Chorus final : public Effect
{
public:
    explicit Chorus(int rate) : m_Rate(float(rate))
    {
        // The longest delay: 100 ms swung by the full depth.
        m_Length = unsigned(0.2f * m_Rate) + 4;
        if (!m_Line.Resize(size_t(m_Length) * 2))
            m_Line.Reset();
    }
    void SetParameter(int index, float value) override
    {
        switch (index)
        {
        case 0: m_Dry = value; break;
        case 1:
        // Indexes 1 to 3 are the levels of the three taps, stored from 0.
        case 2:
        case 3: m_Wet[index - 1] = value; break;
        case 4: m_DelayMs = value; break;
        case 5: m_RateHz = value; break;
        default: m_Depth = value; break;
        }
    }
    void Reset() override
    {
        m_Line.Clear();
        m_Position = 0;
        m_Phase = 0;
    }
    void Process(const float* in, float* out, unsigned frames) override
    {
        float* line = m_Line.Data();
        if (!line)
            return DryOnly(in, out, frames, m_Dry);
        const double centre = double(m_DelayMs) * m_Rate / 1000.0;
        const double step = double(m_RateHz) / m_Rate;
        for (unsigned i = 0; i < frames; ++i)
        {
            // The input goes into the line before the taps read, and without feedback, so the line
            // holds only the plain input.
            line[2 * m_Position] = in[2 * i];
            line[2 * m_Position + 1] = in[2 * i + 1];
            for (int c = 0; c < 2; ++c)
            {
                float sum = m_Dry * in[2 * i + c];
                for (int tap = 0; tap < 3; ++tap)
                {
                    // Taps a third of a period apart, the right side a quarter on.
                    const double phase = m_Phase + tap / 3.0 + c * 0.25;
                    // The delay swings around the centre by the depth: 40 ms at 48000 Hz is 1920
                    // frames, and a depth of 0.03 moves it between about 1862 and 1978.
                    double delay = centre * (1.0 + double(m_Depth) * std::sin(2.0 * double(kEffectPi) * phase));
                    if (delay < 1)
                        delay = 1;
                    // Keeps the read point and its neighbour inside the ring, so that adding the
                    // length once below is enough to bring a negative index back.
                    if (delay > m_Length - 2)
                        delay = m_Length - 2;
                    double read = double(m_Position) - delay;
                    if (read < 0)
                        read += m_Length;
                    // Delays are rarely whole frames, so two neighbours are blended: position 10
                    // with a delay of 2.25 reads 7.75, a quarter of frame 7 and three quarters of
                    // frame 8. The last slot's neighbour is slot 0.
                    const unsigned a = unsigned(read), b = a + 1 == m_Length ? 0 : a + 1;
                    const float t = float(read - a);
                    sum += m_Wet[tap] * (line[2 * a + c] + (line[2 * b + c] - line[2 * a + c]) * t);
                }
                out[2 * i + c] = sum;
            }
            if (++m_Position == m_Length)
                m_Position = 0;
            // The phase counts in periods. One subtraction is enough to wrap it, since a step is
            // far below 1, and wrapping keeps the number small and precise.
            m_Phase += step;
            if (m_Phase >= 1)
                m_Phase -= 1;
        }
    }

private:
    float m_Rate;
    float m_Dry = 0.5f, m_Wet[3] = {0.5f, 0.5f, 0.5f}, m_DelayMs = 40, m_RateHz = 0.8f, m_Depth = 0.03f;
    KitBuffer<kMemoryDspBuffer> m_Line;
    unsigned m_Length = 0;
    unsigned m_Position = 0;
    double m_Phase = 0;
};

// Adapts the separate reverb to the Effect interface. The reverb takes its settings as one set, so
// all values are kept here and sent again whenever one changes.
class ReverbUnit final : public Effect
{
public:
    explicit ReverbUnit(int rate) : m_Reverb(CreateSfxReverb(rate))
    {
        int count = 0;
        const ParameterRange* ranges = GetParameterRanges(DspType::SfxReverb, &count);
        // The table's 14 rows fill m_Values exactly; adding a row means enlarging the array and
        // extending Apply.
        for (int i = 0; i < count; ++i)
            m_Values[i] = ranges[i].initial;
        Apply();
    }
    ~ReverbUnit() override { DestroySfxReverb(m_Reverb); }
    void SetParameter(int index, float value) override
    {
        m_Values[index] = value;
        Apply();
    }
    void Reset() override { ResetSfxReverb(m_Reverb); }
    void Process(const float* in, float* out, unsigned frames) override
    {
        if (m_Reverb)
            ProcessSfxReverb(m_Reverb, in, out, frames);
        else if (out != in)
            std::copy(in, in + 2 * frames, out);
    }

private:
    void Apply()
    {
        if (!m_Reverb)
            return;
        FMOD_REVERB_PROPERTIES properties;
        // The struct starts at value 1, as value 0 is handed over separately as the last argument.
        // Whole-number fields drop their fraction toward zero, so -99.6 becomes -99.
        properties.Room = int(m_Values[1]);
        properties.RoomHF = int(m_Values[2]);
        properties.DecayTime = m_Values[3];
        properties.DecayHFRatio = m_Values[4];
        properties.Reflections = int(m_Values[5]);
        properties.ReflectionsDelay = m_Values[6];
        properties.Reverb = int(m_Values[7]);
        properties.ReverbDelay = m_Values[8];
        properties.Diffusion = m_Values[9];
        properties.Density = m_Values[10];
        properties.HFReference = m_Values[11];
        properties.RoomLF = int(m_Values[12]);
        properties.LFReference = m_Values[13];
        SetSfxReverbProperties(m_Reverb, properties, m_Values[0]);
    }

    SfxReverb* m_Reverb;
    float m_Values[14] = {};
};
} // namespace

// The count must match the number of rows, because callers such as ReverbUnit loop by it. A type
// without a table gives a count of 0 and null.
const ParameterRange* GetParameterRanges(DspType type, int* count)
{
    switch (type)
    {
    case DspType::LowPass:
    case DspType::HighPass: *count = 2; return kFilterRanges;
    case DspType::Echo: *count = 5; return kEchoRanges;
    case DspType::Distortion: *count = 1; return kDistortionRanges;
    case DspType::Chorus: *count = 7; return kChorusRanges;
    case DspType::SfxReverb: *count = 14; return kReverbRanges;
    }
    *count = 0;
    return nullptr;
}

// Builds the effect with its starting settings in force; the rate is fixed for its lifetime. An
// unknown type gives null.
Effect* CreateEffect(DspType type, int sampleRate)
{
    switch (type)
    {
    case DspType::LowPass: return KitNew<Biquad>(kMemoryDspBuffer, false, sampleRate);
    case DspType::HighPass: return KitNew<Biquad>(kMemoryDspBuffer, true, sampleRate);
    case DspType::Echo: return KitNew<Echo>(kMemoryDspBuffer, sampleRate);
    case DspType::Distortion: return KitNew<Distortion>(kMemoryDspBuffer);
    case DspType::Chorus: return KitNew<Chorus>(kMemoryDspBuffer, sampleRate);
    case DspType::SfxReverb: return KitNew<ReverbUnit>(kMemoryDspBuffer, sampleRate);
    }
    return nullptr;
}

// The tag must be the one CreateEffect allocated with.
void DestroyEffect(Effect* effect) { KitDelete(effect, kMemoryDspBuffer); }
} // namespace AudioKit
