#pragma once
// The built-in filter components: each puts one effect unit of the kit into
// the signal of the audio source (its wet group) or the listener
// (FX_IgnoreVol) on the same game object. AudioFilter (class 181, abstract)
// holds the unit; the six filters hold their parameters and map them onto
// the unit's parameter indices. Enabling and disabling only switch the
// unit's bypass.
//
// Thread: main thread only.

#include "Runtime/Objects/Behaviour.h"

#include "Runtime/Core/Math/AnimationCurve.h"

#include "Platform/AudioKit/AudioKitTypes.h"

#include <cstdint>

class AudioFilter : public Behaviour
{
    KELTO_DECLARE_OBJECT(AudioFilter, Behaviour)

    AudioFilter(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    // Releases the unit.
    ~AudioFilter() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    // The Behaviour part, then the parameters go to the unit.
    void AwakeAfterLoad(AwakeMode mode) override;
    // Sends every parameter to the unit.
    void Update() override;
    // Creates the unit when missing, sends the parameters, clears the bypass.
    void AddToManager() override;
    // Sets the bypass.
    void RemoveFromManager() override;

    // The unit, created on first use (bypassed while disabled); null without a kit.
    AudioKit::DSP* GetUnit();
    AudioKit::DSP* GetExistingUnit() const { return m_Unit; }
    void ReleaseUnit();
    // Nothing without a unit.
    void SendParameters();
    AudioKit::DspType GetUnitType() const { return m_Type; }

protected:
    virtual void SendParametersToUnit(AudioKit::DSP& unit) = 0;

    AudioKit::DspType m_Type = AudioKit::DspType::LowPass; // set by each filter's constructor

private:
    AudioKit::DSP* m_Unit = nullptr;
};

// Declares the operations every concrete filter has.
#define KELTO_AUDIO_FILTER_BODY(Name)                                                                         \
    KELTO_DECLARE_OBJECT(Name, AudioFilter)                                                                   \
    KELTO_DECLARE_VIRTUAL_TRANSFER()                                                                          \
    Name(MemLabel label, ObjectCreationMode mode);                                                           \
    void CheckConsistency() override;                                                                         \
    void ResetToDefaults() override;                                                                          \
    template<class TransferFunction>                                                                          \
    void Transfer(TransferFunction& transfer);                                                                \
                                                                                                              \
protected:                                                                                                    \
    void SendParametersToUnit(AudioKit::DSP& unit) override;                                                  \
                                                                                                              \
public:

// Unit parameters 0-13 (SFX reverb); "m_ReverbPreset" 0-26 overwrites the
// room values with the preset's when parameters are sent, 27 is the user's.
class AudioReverbFilter : public AudioFilter
{
    KELTO_AUDIO_FILTER_BODY(AudioReverbFilter)

    // In unit-parameter order.
    float m_DryLevel = 0, m_Room = 0, m_RoomHF = 0, m_DecayTime = 1.0f, m_DecayHFRatio = 0.5f,
          m_ReflectionsLevel = -10000, m_ReflectionsDelay = 0, m_ReverbLevel = 0, m_ReverbDelay = 0.04f,
          m_Diffusion = 100, m_Density = 100, m_HFReference = 5000, m_RoomLF = 0, m_LFReference = 250;
    float m_RoomRolloff = 10;
    int32_t m_ReverbPreset = 27;
};

class AudioHighPassFilter : public AudioFilter
{
    KELTO_AUDIO_FILTER_BODY(AudioHighPassFilter)

    float m_CutoffFrequency = 5000;
    float m_HighpassResonanceQ = 1;
};

class AudioChorusFilter : public AudioFilter
{
    KELTO_AUDIO_FILTER_BODY(AudioChorusFilter)

    float m_DryMix = 0.5f, m_WetMix1 = 0.5f, m_WetMix2 = 0.5f, m_WetMix3 = 0.5f, m_Delay = 40, m_Rate = 0.8f,
          m_Depth = 0.03f;
};

class AudioEchoFilter : public AudioFilter
{
    KELTO_AUDIO_FILTER_BODY(AudioEchoFilter)

    uint32_t m_Delay = 500; // ms
    float m_DecayRatio = 0.5f;
    float m_WetMix = 1;
    float m_DryMix = 1;
};

// An audio source on the same game object drives the cutoff from
// "lowpassLevelCustomCurve" by distance when the curve has more than one key.
class AudioLowPassFilter : public AudioFilter
{
    KELTO_AUDIO_FILTER_BODY(AudioLowPassFilter)

    float m_CutoffFrequency = 5000;
    float m_LowpassResonanceQ = 1;
    AnimationCurve m_LowpassLevelCustomCurve;
};

class AudioDistortionFilter : public AudioFilter
{
    KELTO_AUDIO_FILTER_BODY(AudioDistortionFilter)

    float m_DistortionLevel = 0.5f;
};
