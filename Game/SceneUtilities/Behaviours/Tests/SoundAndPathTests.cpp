// The volume curve, the random one-shot sound (with the object pool taking
// its object back) and the named path registry. The audio engine is stood
// in by recording internal calls: sources keep a volume, one-shots are
// noted in order.
#include "Game/SceneUtilities/Behaviours/Tests/SceneBehavioursTestFixture.h"

#include "Game/SceneUtilities/Behaviours/NamedPath.h"
#include "Game/SceneUtilities/Behaviours/RandomOneShotSound.h"
#include "Game/SceneUtilities/Behaviours/VolumeCurve.h"
#include "Game/Toolkit/ObjectPool.h"

#include "ScriptingApi/Audio/AudioListener.h"

#include "Platform/Aotrun/Aotrun.h"

#include <cstdint>
#include <map>
#include <set>

namespace SceneBehavioursTest
{
namespace
{
using Game::NamedPath;
using Game::ObjectPool;
using Game::RandomOneShotSound;
using Game::VolumeCurve;
using KeltoEngine::AudioClip;
using KeltoEngine::AudioListener;
using KeltoEngine::AudioSource;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

// Keyed by address: every object named here is held by the test meanwhile.
std::map<std::uintptr_t, float> s_Volumes;
// Holds one entry per call, so its size is the number of sounds played.
std::vector<std::uintptr_t> s_OneShots; // clips, in play order
float s_MasterVolume = 1.0f;

std::uintptr_t Address(const System::Object* object) { return reinterpret_cast<std::uintptr_t>(object); }
// A source whose volume was never set reads as 1. The count check keeps a plain read from adding
// an entry to the map.
float SourceVolume(System::Object* source)
{
    return s_Volumes.count(Address(source)) ? s_Volumes[Address(source)] : 1.0f;
}
void SetSourceVolume(System::Object* source, float value) { s_Volumes[Address(source)] = value; }
// Notes only the clip; the source and the volume scale play no part in these tests.
void PlayOneShot(System::Object*, System::Object* clip, float) { s_OneShots.push_back(Address(clip)); }
float MasterVolume() { return s_MasterVolume; }
void SetMasterVolume(float value) { s_MasterVolume = value; }

// Replaces the audio calls with the recorders above and builds sounds and paths for the tests. The
// helpers finish setting a component's fields before the scripts get their start message in the
// next frame.
class SoundAndPathTest : public SceneBehavioursTest
{
protected:
    void SetUp() override
    {
        SceneBehavioursTest::SetUp();
        // Each string spells out the managed class, method and parameter types of the call that
        // its function answers, and the function's own parameters must match them. An instance
        // method receives its object as the first argument; the listener's static calls have none.
        Aotrun::AddInternalCall("KeltoEngine.AudioSource::get_volume()", &SourceVolume);
        Aotrun::AddInternalCall("KeltoEngine.AudioSource::set_volume(System.Single)", &SetSourceVolume);
        Aotrun::AddInternalCall("KeltoEngine.AudioSource::PlayOneShot(KeltoEngine.AudioClip,System.Single)",
                                &PlayOneShot);
        Aotrun::AddInternalCall("KeltoEngine.AudioListener::get_volume()", &MasterVolume);
        Aotrun::AddInternalCall("KeltoEngine.AudioListener::set_volume(System.Single)", &SetMasterVolume);
        // The records are globals that outlive a test, so they are reset here; old addresses could
        // otherwise match new objects.
        s_Volumes.clear();
        s_OneShots.clear();
        s_MasterVolume = 1.0f;
    }
    // Wrappers with no engine side: the stand-ins only need their identity.
    template<class T>
    static Ref<T> Wrapper()
    {
        return Ref<T>(static_cast<T*>(Aotrun::CreateInstance(T::GetClass())));
    }
    // Every element is a separate object, so the recorded address tells which clip was picked.
    static Ref<Array<AudioClip>> Clips(int32_t count)
    {
        Ref<Array<AudioClip>> clips = Array<AudioClip>::New(count);
        for (int32_t i = 0; i < count; ++i)
            clips[i] = Wrapper<AudioClip>();
        return clips;
    }
    // The fields are set after AddComponent, which is early enough because the start message only
    // comes in the next Frame. A test may still replace them until then.
    Ref<RandomOneShotSound> NewSound(const char* name, int32_t clipCount, float delay, bool recycle)
    {
        Ref<RandomOneShotSound> sound = NewObject(name, Vector3(0, 0, 0), {})->AddComponent<RandomOneShotSound>();
        sound->source = Wrapper<AudioSource>();
        sound->clips = Clips(clipCount);
        sound->delay = delay;
        sound->recycle = recycle;
        return sound;
    }
    // Frames until object is inactive or gone; -1 after 200.
    int FramesUntilFinished(const Ref<GameObject>& object)
    {
        // The limit is 200 * 0.02 = 4 s of game time, far beyond the 0.1 s delays that the tests
        // wait for.
        for (int frames = 1; frames <= 200; ++frames)
        {
            Frame(kFrame, {});
            // The check for a destroyed object comes first, since only a live one can be asked
            // whether it is active. A sound that isn't recycled ends by destruction, a pooled one
            // by deactivation.
            if (!object || !object->get_activeSelf())
                return frames;
        }
        return -1;
    }
    static Ref<NamedPath> NewPath(const char* name, std::initializer_list<Vector3> points)
    {
        Ref<NamedPath> path = NewObject("Path", Vector3(0, 0, 0), {})->AddComponent<NamedPath>();
        // Registered when enabled: rename as a scene load sets the field first.
        path->set_enabled(false);
        path->routeName = System::String::New(name);
        // An empty list leaves the component's own default points in place, which one test reads.
        if (points.size() > 0)
        {
            path->points->Clear();
            for (const Vector3& p : points)
                path->points->Add(p);
        }
        // Enabling registers the path under routeName, so the name has to be set by now.
        path->set_enabled(true);
        return path;
    }
    static std::string Points(const Ref<Array<Vector3>>& points)
    {
        // A missing path gives "null", which differs from the empty text of an array without
        // points.
        if (!points)
            return "null";
        std::string text;
        for (int32_t i = 0; i < points->get_Length(); ++i)
            text += (i ? " " : "") + Show(points[i]);
        return text;
    }
};

TEST_F(SoundAndPathTest, VolumeFollowsTheQuarterPerTenfoldCurve)
{
    // The exponent is log(10) / log(4) and the inverse is log10(4), so a quarter of the setting
    // gives a tenth of the gain: 0.25 to the power 1.661 is 0.1, and 0.1 to the power 0.602 is
    // 0.25 again.
    EXPECT_FLOAT_EQ(VolumeCurve::Statics().exponent, 1.66096401f);
    EXPECT_FLOAT_EQ(VolumeCurve::Statics().inverse, 0.60206002f);
    // Settings outside 0 to 1 are clamped before the curve, so 1.5 reads back as 1 and -0.2 as 0.
    const struct
    {
        float setting, gain, readBack;
    } kCases[] = {
        {1.5f, 1.0f, 1.0f}, {-0.2f, 0.0f, 0.0f}, {0.5f, 0.316228f, 0.5f}, {0.25f, 0.1f, 0.25f}, {0.8f, 0.690297f, 0.8f},
    };
    Ref<AudioSource> source = Wrapper<AudioSource>();
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.setting);
        EXPECT_NEAR(VolumeCurve::SetSourceVolume(source, c.setting), c.gain, 1e-5);
        EXPECT_NEAR(source->get_volume(), c.gain, 1e-5);
        EXPECT_NEAR(VolumeCurve::GetSourceVolume(source), c.readBack, 1e-5);
        // The master volume follows the same curve but is kept apart from the source's.
        VolumeCurve::SetMasterVolume(c.setting);
        EXPECT_NEAR(AudioListener::get_volume(), c.gain, 1e-5);
        EXPECT_NEAR(VolumeCurve::GetMasterVolume(), c.readBack, 1e-5);
    }
}

TEST_F(SoundAndPathTest, OneShotPlaysOneOfItsClipsAndEndsAfterItsDelay)
{
    // One clip: always that one; the object goes after 0.1 s even when the
    // delay changes once the wait runs.
    Ref<RandomOneShotSound> single = NewSound("Single", 1, 0.1f, false);
    Ref<GameObject> object = single->get_gameObject();
    Frame(kFrame, {});
    ASSERT_EQ(s_OneShots.size(), 1u);
    EXPECT_EQ(s_OneShots[0], Address(single->clips[0].Get()));
    single->delay = 10.0f;
    const int frames = FramesUntilFinished(object);
    // 0.1 s is 5 frames of 0.02 s; one frame either way is allowed for rounding and for when the
    // wait starts counting.
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 6);

    // Three clips: every pick is one of them, and each is picked.
    s_OneShots.clear();
    Ref<Array<AudioClip>> three = Clips(3);
    // With even picks, the chance that 60 of them miss one of three clips is about 3 * (2/3)^60,
    // less than one in a billion. The 5 s delay keeps every object alive meanwhile.
    for (int i = 0; i < 60; ++i)
        NewSound("Triple", 1, 5.0f, false)->clips = three;
    Frame(kFrame, {});
    ASSERT_EQ(s_OneShots.size(), 60u);
    std::set<std::uintptr_t> picked(s_OneShots.begin(), s_OneShots.end());
    EXPECT_EQ(picked, (std::set<std::uintptr_t>{Address(three[0].Get()), Address(three[1].Get()), Address(three[2].Get())}));
}

TEST_F(SoundAndPathTest, OneShotFailuresScheduleNoEnd)
{
    // 0 stands for an empty array and -1 for no array at all.
    for (const int clipCount : {0, -1})
    {
        SCOPED_TRACE(clipCount);
        Ref<RandomOneShotSound> sound = NewSound("Broken", clipCount < 0 ? 0 : clipCount, 0.02f, false);
        if (clipCount < 0)
            sound->clips = nullptr;
        // Cleared so that only this case's exception can match.
        Log().Clear();
        Frame(kFrame, {});
        EXPECT_TRUE(Log().Contains(clipCount < 0 ? "NullReferenceException" : "IndexOutOfRangeException"));
        // A scheduled end would come after about one frame at this delay of 0.02 s. Lasting all
        // 200 frames shows that the exception left the start before anything was scheduled.
        EXPECT_EQ(FramesUntilFinished(sound->get_gameObject()), -1);
    }
    EXPECT_TRUE(s_OneShots.empty());
}

TEST_F(SoundAndPathTest, PooledOneShotPlaysAgainWhenReused)
{
    Ref<ObjectPool> pool = NewObject("Pool", Vector3(0, 0, 0), {})->AddComponent<ObjectPool>();
    pool->prefabs = Array<GameObject>::New({NewObject("Blip", Vector3(0, -50, 0), {})});
    // Nothing is preloaded, so the pool's count can only come from the object handed back.
    pool->preloadCounts = Array<int32_t>::New({0});
    pool->Build();
    // The object carries the prefab's name, and it is that prefab's pool, pools[0], that takes it
    // back.
    Ref<RandomOneShotSound> sound = NewSound("Blip", 2, 0.1f, true);
    Ref<GameObject> object = sound->get_gameObject();
    Frame(kFrame, {});
    EXPECT_EQ(s_OneShots.size(), 1u);
    EXPECT_GT(FramesUntilFinished(object), 0);
    ASSERT_TRUE(object);
    EXPECT_EQ(pool->pools[0]->get_Count(), 1); // handed back, not destroyed

    ASSERT_TRUE(pool->Spawn("Blip"_s, true) == object);
    // No frame has run since the spawn, so the second shot comes from the reuse itself, not from a
    // start message.
    EXPECT_EQ(s_OneShots.size(), 2u);
    EXPECT_GT(FramesUntilFinished(object), 0);
    EXPECT_EQ(pool->pools[0]->get_Count(), 1);
    // Going back to the pool a second time plays nothing more.
    EXPECT_EQ(s_OneShots.size(), 2u);
}

TEST_F(SoundAndPathTest, PathsAreFoundByNameInAnyCase)
{
    NewPath("Bridge Route", {Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0)});
    for (const char* name : {"Bridge Route", "bridge route", "BRIDGE ROUTE", "bRiDgE rOuTe"})
        EXPECT_EQ(Points(NamedPath::GetPoints(System::String::New(name))),
                  "(1.00, 0.00, 0.00) (2.00, 0.00, 0.00) (3.00, 0.00, 0.00)")
            << name;

    // The first of two spellings keeps the name; the second adds nothing
    // and, leaving, takes nothing away.
    Ref<NamedPath> second = NewPath("BRIDGE route", {Vector3(9, 9, 9)});
    // The first 18 characters are exactly the first point's text, enough to tell the two paths
    // apart.
    EXPECT_EQ(Points(NamedPath::GetPoints("bridge route"_s)).substr(0, 18), "(1.00, 0.00, 0.00)");
    second->set_enabled(false);
    EXPECT_NE(Points(NamedPath::GetPoints("bridge route"_s)), "null");

    Log().Clear();
    EXPECT_EQ(Points(NamedPath::GetPoints("Nowhere"_s)), "null");
    EXPECT_EQ(Points(NamedPath::GetPointsReversed("NoWhere"_s)), "null");
    // Both spellings are logged in lower case, so the two lookups give the same message twice.
    EXPECT_EQ(Log().Count(std::string(NamedPath::PathMissingPrefix) + "nowhere" + NamedPath::PathMissingSuffix), 2);
}

TEST_F(SoundAndPathTest, PathsHandOutIndependentCopies)
{
    // Default points before any editing.
    Ref<NamedPath> plain = NewPath("Plain", {});
    EXPECT_EQ(Points(NamedPath::GetPoints("plain"_s)), "(0.00, 0.00, 0.00) (0.00, 0.00, 0.00)");
    EXPECT_TRUE(plain->gizmoColor == KeltoEngine::Color(0, 1, 1, 1));
    EXPECT_TRUE(plain->visible);

    Ref<NamedPath> path = NewPath("Abc", {Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0)});
    Ref<Array<Vector3>> reversed = NamedPath::GetPointsReversed("abc"_s);
    EXPECT_EQ(Points(reversed), "(3.00, 0.00, 0.00) (2.00, 0.00, 0.00) (1.00, 0.00, 0.00)");
    Ref<Array<Vector3>> forward = NamedPath::GetPoints("abc"_s);
    forward[0] = Vector3(7, 7, 7);
    reversed[0] = Vector3(8, 8, 8);
    path->points->set_Item(1, Vector3(5, 5, 5));
    // The arrays handed out earlier keep their own values: the edit of the path's second point
    // doesn't reach them. A new call reads the path's current list, so it shows that edit but not
    // the 7s or 8s written into the arrays.
    EXPECT_EQ(Points(forward), "(7.00, 7.00, 7.00) (2.00, 0.00, 0.00) (3.00, 0.00, 0.00)");
    EXPECT_EQ(Points(NamedPath::GetPoints("abc"_s)), "(1.00, 0.00, 0.00) (5.00, 5.00, 5.00) (3.00, 0.00, 0.00)");

    // Out of play, out of the registry.
    path->set_enabled(false);
    EXPECT_EQ(Points(NamedPath::GetPoints("abc"_s)), "null");
}
} // namespace
} // namespace SceneBehavioursTest
