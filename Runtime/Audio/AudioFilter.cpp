/*
 * Each audio filter drives one kit DSP unit: the base class creates, keeps, bypasses and releases
 * it, and the subclasses own the parameter values. A subclass constructor picks the unit type,
 * which has to be set before GetUnit first runs, because the unit is made on demand and then
 * reused. Values flow from Transfer or ResetToDefaults into the fields, are brought into range by
 * CheckConsistency, and reach the unit through the subclass's SendParametersToUnit. Enabling
 * creates the unit if needed and lifts its bypass; disabling only bypasses it, so it lives until
 * ReleaseUnit.
 */
#include "Runtime/Audio/AudioFilter.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/Audio_Local.h"
#include "Runtime/Audio/ReverbPresets.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Objects/AnimationCurveTransfer.h"

#include "Platform/AudioKit/AudioKit.h"

#include <algorithm>

namespace
{
// Changes the value in place and includes both limits: with limits 0.1 and 20, 25 becomes 20, 0
// becomes 0.1, and 5 stays as it is.
void ClampParameter(float& value, float low, float high) { value = std::min(std::max(value, low), high); }
} // namespace

KELTO_IMPLEMENT_OBJECT(AudioFilter)

AudioFilter::~AudioFilter() { ReleaseUnit(); }

// Returns the cached unit or creates it. Null means there is no manager, no kit system, or the kit
// refused; callers have to test for it.
AudioKit::DSP* AudioFilter::GetUnit()
{
    if (m_Unit)
        return m_Unit;
    AudioManager* manager = GetAudioManagerPtr();
    AudioKit::System* system = manager ? manager->GetKitSystem() : nullptr;
    if (!system)
        return nullptr;
    // A failed creation is logged with this object's instance ID. The pointer goes back to null,
    // so the next call tries again instead of returning a half-made unit.
    if (!LogKitError(system->createDSPByType(m_Type, &m_Unit), "Failed to create the audio filter's unit: ",
                     GetInstanceID()))
    {
        m_Unit = nullptr;
        return nullptr;
    }
    // A unit can be requested while the filter is disabled, so its bypass starts out matching the
    // enabled state.
    m_Unit->setBypass(!GetEnabled());
    return m_Unit;
}

// Clearing the pointer makes a second call harmless and lets a later GetUnit build a new unit.
void AudioFilter::ReleaseUnit()
{
    if (m_Unit)
        m_Unit->release();
    m_Unit = nullptr;
}

// Uses the existing unit and never creates one, so loading or updating a filter that has no unit
// costs nothing; AddToManager sends the values once there is one.
void AudioFilter::SendParameters()
{
    if (m_Unit)
        SendParametersToUnit(*m_Unit);
}

// The base class runs first; then freshly loaded values replace those in a unit that already
// exists.
void AudioFilter::AwakeAfterLoad(AwakeMode mode)
{
    Behaviour::AwakeAfterLoad(mode);
    SendParameters();
}

// There is no change tracking: the whole parameter set is sent again on each update, which is how
// a field edited at run time reaches the unit.
void AudioFilter::Update() { SendParameters(); }

void AudioFilter::AddToManager()
{
    // Parameters go in before the bypass is lifted, so the unit is not heard with old or default
    // settings. If creation fails nothing is sent, and Update does not retry it.
    if (AudioKit::DSP* unit = GetUnit())
    {
        SendParametersToUnit(*unit);
        unit->setBypass(false);
    }
}

// The unit is kept, so enabling the filter again reuses it.
void AudioFilter::RemoveFromManager()
{
    if (m_Unit)
        m_Unit->setBypass(true);
}

// --- reverb ---------------------------------------------------------------

KELTO_IMPLEMENT_OBJECT(AudioReverbFilter)

AudioReverbFilter::AudioReverbFilter(MemLabel label, ObjectCreationMode mode) : AudioFilter(label, mode)
{
    // Read only when GetUnit creates the unit; a later change would not affect a unit that already
    // exists.
    m_Type = AudioKit::DspType::SfxReverb;
}

void AudioReverbFilter::ResetToDefaults()
{
    AudioFilter::ResetToDefaults();
    m_DryLevel = 0, m_Room = 0, m_RoomHF = 0, m_RoomRolloff = 10, m_DecayTime = 1.0f, m_DecayHFRatio = 0.5f;
    m_ReflectionsLevel = -10000, m_ReverbLevel = 0, m_ReverbDelay = 0.04f, m_Diffusion = 100, m_Density = 100;
    m_HFReference = 5000, m_RoomLF = 0, m_LFReference = 250, m_ReflectionsDelay = 0, m_ReverbPreset = 27;
}

void AudioReverbFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    ClampParameter(m_DryLevel, -10000, 0);
    ClampParameter(m_Room, -10000, 0);
    ClampParameter(m_RoomHF, -10000, 0);
    ClampParameter(m_RoomRolloff, 0, 10);
    ClampParameter(m_DecayTime, 0.1f, 20);
    ClampParameter(m_DecayHFRatio, 0.1f, 2);
    ClampParameter(m_ReflectionsLevel, -10000, 1000);
    ClampParameter(m_ReverbLevel, -10000, 2000);
    ClampParameter(m_ReverbDelay, 0, 0.1f);
    ClampParameter(m_Diffusion, 0, 100);
    ClampParameter(m_Density, 0, 100);
    ClampParameter(m_HFReference, 20, 20000);
    ClampParameter(m_RoomLF, -10000, 0);
    ClampParameter(m_LFReference, 20, 10000);
}

template<class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}

void AudioReverbFilter::SendParametersToUnit(AudioKit::DSP& unit)
{
    // While the preset index has a table entry, that entry overwrites these twelve fields on each
    // send, so edits to them do not last. With a null result the fields are sent as they stand.
    // The dry level, room rolloff and reflections delay are not taken from the preset.
    if (const FMOD_REVERB_PROPERTIES* preset = GetReverbPreset(m_ReverbPreset))
    {
        // Writing to the members, not to local copies, means the preset's values remain after
        // switching to an index without an entry, and Transfer stores them.
        m_Room = float(preset->Room);
        m_RoomHF = float(preset->RoomHF);
        m_RoomLF = float(preset->RoomLF);
        m_ReflectionsLevel = float(preset->Reflections);
        m_ReverbLevel = float(preset->Reverb);
        m_DecayTime = preset->DecayTime;
        m_DecayHFRatio = preset->DecayHFRatio;
        m_ReverbDelay = preset->ReverbDelay;
        m_HFReference = preset->HFReference;
        m_LFReference = preset->LFReference;
        m_Diffusion = preset->Diffusion;
        m_Density = preset->Density;
    }
    // The position in the array is the kit's parameter index, and it differs from the order used
    // in Transfer: decay time is 3, reflections delay 6, and the low-frequency reference 13.
    // Moving an entry would send a value to the wrong parameter.
    const float values[14] = {m_DryLevel,         m_Room,        m_RoomHF,           m_DecayTime,   m_DecayHFRatio,
                              m_ReflectionsLevel, m_ReflectionsDelay, m_ReverbLevel, m_ReverbDelay, m_Diffusion,
                              m_Density,          m_HFReference, m_RoomLF,           m_LFReference};
    for (int i = 0; i < 14; ++i)
        unit.setParameter(i, values[i]);
}

// --- high-pass ------------------------------------------------------------

KELTO_IMPLEMENT_OBJECT(AudioHighPassFilter)

AudioHighPassFilter::AudioHighPassFilter(MemLabel label, ObjectCreationMode mode) : AudioFilter(label, mode)
{
    m_Type = AudioKit::DspType::HighPass;
}

void AudioHighPassFilter::ResetToDefaults()
{
    AudioFilter::ResetToDefaults();
    m_CutoffFrequency = 5000;
    m_HighpassResonanceQ = 1;
}

void AudioHighPassFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    ClampParameter(m_CutoffFrequency, 10, 22000);
    ClampParameter(m_HighpassResonanceQ, 1, 10);
}

template<class TransferFunction>
void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}

void AudioHighPassFilter::SendParametersToUnit(AudioKit::DSP& unit)
{
    unit.setParameter(0, m_CutoffFrequency);
    unit.setParameter(1, m_HighpassResonanceQ);
}

// --- chorus ---------------------------------------------------------------

KELTO_IMPLEMENT_OBJECT(AudioChorusFilter)

AudioChorusFilter::AudioChorusFilter(MemLabel label, ObjectCreationMode mode) : AudioFilter(label, mode)
{
    m_Type = AudioKit::DspType::Chorus;
}

void AudioChorusFilter::ResetToDefaults()
{
    AudioFilter::ResetToDefaults();
    m_DryMix = 0.5f, m_WetMix1 = 0.5f, m_WetMix2 = 0.5f, m_WetMix3 = 0.5f, m_Delay = 40, m_Rate = 0.8f;
    m_Depth = 0.03f;
}

void AudioChorusFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    ClampParameter(m_DryMix, 0, 1);
    ClampParameter(m_WetMix1, 0, 1);
    ClampParameter(m_WetMix2, 0, 1);
    ClampParameter(m_WetMix3, 0, 1);
    ClampParameter(m_Delay, 0.1f, 100);
    ClampParameter(m_Rate, 0, 20);
    ClampParameter(m_Depth, 0, 1);
}

template<class TransferFunction>
void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}

void AudioChorusFilter::SendParametersToUnit(AudioKit::DSP& unit)
{
    // Array position is the unit's parameter index: the four mix levels take 0 to 3, then delay 4,
    // rate 5 and depth 6.
    const float values[7] = {m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth};
    for (int i = 0; i < 7; ++i)
        unit.setParameter(i, values[i]);
}

// --- echo -----------------------------------------------------------------

KELTO_IMPLEMENT_OBJECT(AudioEchoFilter)

AudioEchoFilter::AudioEchoFilter(MemLabel label, ObjectCreationMode mode) : AudioFilter(label, mode)
{
    m_Type = AudioKit::DspType::Echo;
}

void AudioEchoFilter::ResetToDefaults()
{
    AudioFilter::ResetToDefaults();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_WetMix = 1;
    m_DryMix = 1;
}

void AudioEchoFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    // The delay is an unsigned integer, so it cannot go through ClampParameter, which takes a
    // float reference. A stored 7000 becomes 5000, and 0 becomes 10.
    m_Delay = std::clamp<uint32_t>(m_Delay, 10, 5000);
    ClampParameter(m_DecayRatio, 0, 1);
    ClampParameter(m_WetMix, 0, 1);
    ClampParameter(m_DryMix, 0, 1);
}

template<class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}

void AudioEchoFilter::SendParametersToUnit(AudioKit::DSP& unit)
{
    unit.setParameter(0, float(m_Delay));
    unit.setParameter(1, m_DecayRatio);
    // Wet mix is index 4 and dry mix index 3, the reverse of the order in which the fields are
    // stored. Index 2 is not written, so the unit keeps its own value there.
    unit.setParameter(4, m_WetMix);
    unit.setParameter(3, m_DryMix);
}

// --- low-pass -------------------------------------------------------------

KELTO_IMPLEMENT_OBJECT(AudioLowPassFilter)

AudioLowPassFilter::AudioLowPassFilter(MemLabel label, ObjectCreationMode mode) : AudioFilter(label, mode)
{
    m_Type = AudioKit::DspType::LowPass;
}

void AudioLowPassFilter::ResetToDefaults()
{
    AudioFilter::ResetToDefaults();
    m_CutoffFrequency = 5000;
    m_LowpassResonanceQ = 1;
    // The curve is emptied so that CheckConsistency below rebuilds its single key from the cutoff
    // just set: 1 - 5000 / 22000, about 0.773. The cutoff therefore has to be assigned before that
    // call.
    m_LowpassLevelCustomCurve.Assign(nullptr, nullptr);
    CheckConsistency();
}

void AudioLowPassFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    ClampParameter(m_CutoffFrequency, 10, 22000);
    ClampParameter(m_LowpassResonanceQ, 1, 10);
    // Guarantees the curve at least one key. The cutoff is clamped above, so the key lies between
    // 0 (at 22000) and just under 1 (at 10). A curve that already has keys is left alone, even
    // when the cutoff has changed since.
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
        m_LowpassLevelCustomCurve.AddKey(Keyframe(0.0f, 1.0f - m_CutoffFrequency / 22000.0f));
}

template<class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    // The stored name has no "m_" prefix, unlike the other fields, and has to stay that way for
    // existing data to match.
    transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
}

// Only the two scalar values go to the unit; the custom curve is not sent from here.
void AudioLowPassFilter::SendParametersToUnit(AudioKit::DSP& unit)
{
    unit.setParameter(0, m_CutoffFrequency);
    unit.setParameter(1, m_LowpassResonanceQ);
}

// --- distortion -----------------------------------------------------------

KELTO_IMPLEMENT_OBJECT(AudioDistortionFilter)

AudioDistortionFilter::AudioDistortionFilter(MemLabel label, ObjectCreationMode mode) : AudioFilter(label, mode)
{
    m_Type = AudioKit::DspType::Distortion;
}

void AudioDistortionFilter::ResetToDefaults()
{
    AudioFilter::ResetToDefaults();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    ClampParameter(m_DistortionLevel, 0, 1);
}

template<class TransferFunction>
void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}

void AudioDistortionFilter::SendParametersToUnit(AudioKit::DSP& unit) { unit.setParameter(0, m_DistortionLevel); }

// Each filter class that defines a Transfer above has its line here, so a new filter type needs
// one as well.
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(AudioReverbFilter)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(AudioHighPassFilter)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(AudioChorusFilter)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(AudioEchoFilter)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(AudioLowPassFilter)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(AudioDistortionFilter)
