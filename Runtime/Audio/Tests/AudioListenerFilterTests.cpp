// Listeners, the built-in filters and reverb zones: which listener is heard
// from, filters attached the moment they are added, the clamp and preset
// tables as the kit's units and reverbs receive them, and reverb heard
// inside a zone only.
#include "Runtime/Audio/Tests/AudioTestFixture.h"

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/ReverbPresets.h"

#include "Runtime/Objects/Transform.h"

#include <functional>

using namespace AudioKitTest;

namespace
{
// Reads the value back from the kit's unit rather than from the filter's field, so it shows what
// SendParameters delivered. A filter without a unit gives 0.
float UnitParameter(AudioFilter& filter, int index)
{
    float value = 0;
    if (AudioKit::DSP* unit = filter.GetExistingUnit())
        unit->getParameter(index, &value);
    return value;
}

// Floats are compared exactly on purpose: preset values are meant to be handed on unchanged, not
// recalculated. Going field by field also keeps padding bytes out of the comparison.
bool SameProperties(const FMOD_REVERB_PROPERTIES& a, const FMOD_REVERB_PROPERTIES& b)
{
    return a.Environment == b.Environment && a.EnvDiffusion == b.EnvDiffusion && a.Room == b.Room &&
           a.RoomHF == b.RoomHF && a.RoomLF == b.RoomLF && a.DecayTime == b.DecayTime &&
           a.DecayHFRatio == b.DecayHFRatio && a.Reflections == b.Reflections &&
           a.ReflectionsDelay == b.ReflectionsDelay && a.Reverb == b.Reverb && a.ReverbDelay == b.ReverbDelay &&
           a.ModulationTime == b.ModulationTime && a.ModulationDepth == b.ModulationDepth &&
           a.HFReference == b.HFReference && a.LFReference == b.LFReference && a.Diffusion == b.Diffusion &&
           a.Density == b.Density && a.Flags == b.Flags;
}

// Gives -1 for a missing group, to tell it apart from a group that exists and holds no units (0).
int NumDSPs(AudioKit::ChannelGroup* group)
{
    int count = -1;
    if (group)
        group->getNumDSPs(&count);
    return count;
}
} // namespace

// Two listeners stand at different distances from one source, and the level of the mix tells which
// of them is in use.
TEST_F(AudioTest, TheListenerEnabledLastIsTheOneSourcesAreHeardFrom)
{
    StartManager();
    Kelto::GameObject& nearEars = MakeObject("near", {"AudioListener"});
    nearEars.GetTransform()->SetPosition(Vector3f(0, 0, -0.5f));
    Kelto::GameObject& farEars = MakeObject("far", {"AudioListener"});
    farEars.GetTransform()->SetPosition(Vector3f(0, 0, -4.0f));
    auto& farListener = Get<AudioListener>(farEars);
    // The far listener was created second, so it has taken over from the near one.
    EXPECT_EQ(Manager().GetAudioListener(), &farListener);

    // The last argument makes the clip 3D; a 2D clip would sound equally loud from both places.
    AudioClip* clip = MakeClip(SineWav(440, 2.0), 20, 0, true);
    Kelto::GameObject& object = MakeObject("voice");
    AudioSource& source = AddSource(object, clip);
    // Changing ears moves the listening point by 3.5 units at once. With Doppler off that jump
    // cannot bend the pitch while the levels are measured.
    source.SetDopplerLevel(0);
    source.Play();
    Manager().Update();
    MixLeft(2048); // gains settle
    const double fromFar = LevelDb(MixLeft(4096));
    // Disabling the current listener has to hand over to the other enabled one, not leave the
    // manager with none.
    farListener.SetEnabled(false);
    EXPECT_EQ(Manager().GetAudioListener(), &Get<AudioListener>(nearEars));
    Manager().Update();
    // Dropped, so that the gains settle after the change of listener as they did before the first
    // measurement.
    MixLeft(2048);
    const double fromNear = LevelDb(MixLeft(4096));
    // A gain ratio of 1 to 0.25 is 20 * log10(4) = 12.04 dB.
    EXPECT_NEAR(fromNear - fromFar, 12.04, 0.3); // distance 0.5 (gain 1) against 4 (gain 0.25)
}

// The counts are taken directly after AddComponent, with no Update in between; a filter that
// waited for the next frame to attach would fail here.
TEST_F(AudioTest, FilterAddedAtRunTimeIsAttachedAtOnce)
{
    StartManager();
    Kelto::GameObject& ears = MakeObject("ears", {"AudioListener"});
    // The listener's filters go on this group, which is why they affect only the sources routed
    // through FX.
    AudioKit::ChannelGroup* listenerGroup = Manager().GetChannelGroup_FX_IgnoreVolume();
    EXPECT_EQ(NumDSPs(listenerGroup), 0);
    Kelto::AddComponent(ears, "AudioEchoFilter", nullptr);
    EXPECT_EQ(NumDSPs(listenerGroup), 1);

    AudioClip* clip = MakeClip(SineWav(440, 1.0), 20, 0);
    Kelto::GameObject& object = MakeObject("voice");
    AudioSource& source = AddSource(object, clip);
    source.Play();
    // A source's own filters go on its wet group instead, so they touch that source alone.
    EXPECT_EQ(NumDSPs(source.GetWetGroup()), 0);
    Kelto::AddComponent(object, "AudioDistortionFilter", nullptr);
    EXPECT_EQ(NumDSPs(source.GetWetGroup()), 1);
    bool attached = false;
    Get<AudioDistortionFilter>(object).GetExistingUnit()->isAttached(&attached);
    EXPECT_TRUE(attached);
    // Bypassing the source's effects deactivates its filters' units.
    source.SetBypassEffects(true);
    bool active = true;
    Get<AudioDistortionFilter>(object).GetExistingUnit()->getActive(&active);
    EXPECT_FALSE(active);
}

// Each row adds a filter to the listener, sets one field and reads one parameter back from the
// unit, which covers both the clamp and the mapping of field to parameter index.
TEST_F(AudioTest, FiltersClampTheirFieldsAndTheUnitsReceiveThem)
{
    StartManager();
    Kelto::GameObject& ears = MakeObject("ears", {"AudioListener"});
    // Rows with values out of range test the limits: a delay of 3 is raised to 10, one of 6000
    // lowered to 5000. Rows with values in range, such as a WetMix of 0.25, must pass unchanged
    // and so test the index alone.
    const struct
    {
        const char* filter;
        std::function<void(AudioFilter&)> set;
        int parameter;
        float expected;
    } kCases[] = {
        {"AudioEchoFilter", [](AudioFilter& f) { static_cast<AudioEchoFilter&>(f).m_Delay = 3; }, 0, 10},
        {"AudioEchoFilter", [](AudioFilter& f) { static_cast<AudioEchoFilter&>(f).m_Delay = 6000; }, 0, 5000},
        {"AudioEchoFilter", [](AudioFilter& f) { static_cast<AudioEchoFilter&>(f).m_WetMix = 0.25f; }, 4, 0.25f},
        {"AudioEchoFilter", [](AudioFilter& f) { static_cast<AudioEchoFilter&>(f).m_DryMix = -1; }, 3, 0},
        {"AudioHighPassFilter", [](AudioFilter& f) { static_cast<AudioHighPassFilter&>(f).m_CutoffFrequency = 1; }, 0, 10},
        {"AudioHighPassFilter", [](AudioFilter& f) { static_cast<AudioHighPassFilter&>(f).m_HighpassResonanceQ = 50; }, 1, 10},
        {"AudioLowPassFilter", [](AudioFilter& f) { static_cast<AudioLowPassFilter&>(f).m_CutoffFrequency = 30000; }, 0, 22000},
        {"AudioChorusFilter", [](AudioFilter& f) { static_cast<AudioChorusFilter&>(f).m_Delay = 0; }, 4, 0.1f},
        {"AudioChorusFilter", [](AudioFilter& f) { static_cast<AudioChorusFilter&>(f).m_Rate = 25; }, 5, 20},
        {"AudioChorusFilter", [](AudioFilter& f) { static_cast<AudioChorusFilter&>(f).m_WetMix3 = 0.75f; }, 3, 0.75f},
        {"AudioDistortionFilter", [](AudioFilter& f) { static_cast<AudioDistortionFilter&>(f).m_DistortionLevel = 2; }, 0, 1},
        {"AudioReverbFilter", [](AudioFilter& f) { static_cast<AudioReverbFilter&>(f).m_DecayTime = 50; }, 3, 20},
        {"AudioReverbFilter", [](AudioFilter& f) { static_cast<AudioReverbFilter&>(f).m_ReflectionsDelay = 0.2f; }, 6, 0.2f},
        {"AudioReverbFilter", [](AudioFilter& f) { static_cast<AudioReverbFilter&>(f).m_LFReference = 5; }, 13, 20},
    };
    for (const auto& c : kCases)
    {
        Kelto::AddComponent(ears, c.filter, nullptr);
        // A newly added component stands last in the list, so the last index finds the filter just
        // made.
        auto* filter = static_cast<AudioFilter*>(ears.GetComponentPtrAtIndex(ears.GetComponentCount() - 1));
        // The setters cast to the concrete filter unchecked, so a wrong class has to stop the test
        // before c.set runs.
        ASSERT_EQ(filter->GetClassName(), std::string(c.filter));
        c.set(*filter);
        // Clamping comes first: CheckConsistency corrects the field, and SendParameters then
        // passes the corrected value to the unit.
        filter->CheckConsistency();
        filter->SendParameters();
        EXPECT_FLOAT_EQ(UnitParameter(*filter, c.parameter), c.expected) << c.filter << " " << c.parameter;
        // Removes the filter before the next row, so the ears carry one at a time and rows naming
        // the same class do not meet.
        Kelto::DestroyObjectChecked(filter, false);
    }
}

// The values set by hand disagree with preset 1, so the checks can tell which fields the preset
// takes over and which it leaves alone.
TEST_F(AudioTest, ReverbFilterPresetOverwritesTheRoomValues)
{
    StartManager();
    Kelto::GameObject& ears = MakeObject("ears", {"AudioListener", "AudioReverbFilter"});
    auto& reverb = Get<AudioReverbFilter>(ears);
    reverb.m_ReverbPreset = 1;
    reverb.m_Room = -5;
    reverb.m_DryLevel = -300;
    // This one outlives the preset as well: the unit still receives 0.1 as parameter 6.
    reverb.m_ReflectionsDelay = 0.1f;
    // The preset is applied inside this call and written into the filter's own fields, so m_Room
    // reads -1000 afterwards and the -5 is lost.
    reverb.SendParameters();
    EXPECT_FLOAT_EQ(reverb.m_Room, -1000);
    EXPECT_FLOAT_EQ(reverb.m_RoomHF, -100);
    EXPECT_FLOAT_EQ(reverb.m_DecayTime, 1.49f);
    EXPECT_FLOAT_EQ(reverb.m_DryLevel, -300); // not a preset's value
    EXPECT_FLOAT_EQ(UnitParameter(reverb, 1), -1000);
    EXPECT_FLOAT_EQ(UnitParameter(reverb, 2), -100);
    EXPECT_FLOAT_EQ(UnitParameter(reverb, 0), -300);
    EXPECT_FLOAT_EQ(UnitParameter(reverb, 6), 0.1f);
}

TEST_F(AudioTest, DisabledFilterKeepsItsUnitBypassedAndLowPassCurveStartsFromTheCutoff)
{
    StartManager();
    Kelto::GameObject& ears = MakeObject("ears", {"AudioListener", "AudioLowPassFilter"});
    auto& lowPass = Get<AudioLowPassFilter>(ears);
    ASSERT_EQ(lowPass.m_LowpassLevelCustomCurve.GetKeyCount(), 1);
    // A new filter has a single key derived from its cutoff of 5000 Hz on a scale up to 22000: 1 -
    // 5000 / 22000, about 0.773.
    EXPECT_FLOAT_EQ(lowPass.m_LowpassLevelCustomCurve.GetKey(0).value, 1.0f - 5000.0f / 22000.0f);
    AudioKit::DSP* unit = lowPass.GetExistingUnit();
    ASSERT_NE(unit, nullptr);
    lowPass.SetEnabled(false);
    // The same pointer: disabling bypasses the unit and does not release it, so enabling again
    // only has to lift the bypass.
    EXPECT_EQ(lowPass.GetExistingUnit(), unit);
    bool bypass = false;
    unit->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    lowPass.SetEnabled(true);
    unit->getBypass(&bypass);
    EXPECT_FALSE(bypass);
}

// Compares what the kit's reverb reports with the table, so both steps between them, table to zone
// fields and zone fields to kit, are covered.
TEST_F(AudioTest, ReverbZonePresetsReachTheKitAsTabled)
{
    StartManager();
    Kelto::GameObject& object = MakeObject("zone", {"AudioReverbZone"});
    auto& zone = Get<AudioReverbZone>(object);
    ASSERT_NE(zone.GetKitReverb(), nullptr);
    for (int32_t preset : {0, 1, 8, 18, 22, 26})
    {
        zone.m_ReverbPreset = preset;
        // ApplyPreset fills the zone's fields from the table and UpdateReverb passes them to the
        // kit; the kit would still have the old values without the second call.
        zone.ApplyPreset();
        zone.UpdateReverb();
        FMOD_REVERB_PROPERTIES received;
        zone.GetKitReverb()->getProperties(&received);
        EXPECT_TRUE(SameProperties(received, *GetReverbPreset(preset))) << preset;
    }
    EXPECT_EQ(GetReverbPreset(0)->Room, -10000); // preset 0 is a reverb that is off
    EXPECT_FLOAT_EQ(GetReverbPreset(8)->DecayTime, 3.92f);
    EXPECT_EQ(GetReverbPreset(23)->Flags, 63u);
    EXPECT_FLOAT_EQ(GetReverbPreset(23)->ModulationDepth, 0.348f);
    // Preset 27 has no row, so code that looks up a preset must be ready for null.
    EXPECT_EQ(GetReverbPreset(27), nullptr);

    // 27: the zone's own values, which keep what preset 1 gave them.
    zone.m_ReverbPreset = 1;
    zone.ApplyPreset();
    zone.m_ReverbPreset = 27;
    zone.m_Reverb = 150;
    zone.m_RoomRolloffFactor = 5;
    zone.AwakeAfterLoad(kAwakeLoadedOnDemand);
    EXPECT_FLOAT_EQ(zone.m_RoomRolloffFactor, 0.0f);
    FMOD_REVERB_PROPERTIES received;
    zone.GetKitReverb()->getProperties(&received);
    // Room still comes from preset 1, while Reverb is the 150 set after it: under 27 the fields
    // are sent as they stand.
    EXPECT_EQ(received.Room, -1000);
    EXPECT_EQ(received.Reverb, 150);
    EXPECT_EQ(received.Environment, -1);
    EXPECT_EQ(received.Flags, 831u);
    // The test sets no distances, so 10 and 15 are those of a newly made zone.
    float minimum = 0, maximum = 0;
    AudioKit::Vector3 position;
    zone.GetKitReverb()->get3DAttributes(&position, &minimum, &maximum);
    EXPECT_FLOAT_EQ(minimum, 10.0f);
    EXPECT_FLOAT_EQ(maximum, 15.0f);

    // A maximum below the minimum is raised to it: 3 becomes 10.
    zone.m_MaxDistance = 3;
    zone.CheckConsistency();
    EXPECT_FLOAT_EQ(zone.m_MaxDistance, 10.0f);
}

// A short tone leaves a reverberant tail only when the listener is inside
// the zone's reach.
TEST_F(AudioTest, ReverbIsHeardInsideAZoneAndNotOutside)
{
    StartManager();
    Kelto::GameObject& zoneObject = MakeObject("hall", {"AudioReverbZone"});
    auto& zone = Get<AudioReverbZone>(zoneObject);
    zone.m_ReverbPreset = 8; // concert hall
    // The preset was changed after the zone was created, so the zone is woken again to bring it to
    // the kit.
    zone.AwakeAfterLoad(kAwakePlain);
    Kelto::GameObject& ears = MakeObject("ears", {"AudioListener"});
    AudioClip* clip = MakeClip(SineWav(440, 0.05), 20, 0);
    // With the zone at its distances of 10 and 15, x = 2 lies inside the minimum and x = 100 far
    // beyond the maximum.
    for (const float x : {2.0f, 100.0f})
    {
        SCOPED_TRACE(x);
        ears.GetTransform()->SetPosition(Vector3f(x, 0, 0));
        Kelto::GameObject& object = MakeObject("clap");
        AudioSource& source = AddSource(object, clip);
        source.Play();
        Manager().Update();
        MixLeft(4096); // the tone, 2205 frames
        // The first 4096 frames covered the 2205 of the tone, so what is left here can only be
        // reverb.
        const std::vector<float> tail = MixLeft(8192);
        // Inside, a level above -50 dB is enough. Outside, the test asks for complete silence:
        // FirstSound returning the size means that no sample sounded.
        if (x < 10)
            EXPECT_GT(LevelDb(tail), -50.0);
        else
            EXPECT_EQ(FirstSound(tail), tail.size());
        // Four seconds, a little over the preset's decay time of 3.92 s. The next pass accepts no
        // sound at all, so a remnant of this tail would fail it.
        MixLeft(44100 * 4); // the tail dies away
        Kelto::DestroyGameObjectHierarchy(object);
    }
}
