// The audio manager through the kit's memory output: which effect sounds
// the entry list lets play, the source pool and the self-destroying sound
// objects, the volumes, the reset at a battle's start, what silences it,
// and delays in samples.
#include "Game/Effects/Audio/Tests/GameAudioTestFixture.h"

#include "Game/Effects/Audio/TimedSelfDestroy.h"

#include "ScriptingApi/Audio/AudioListener.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/GcAllocator.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include <functional>

namespace GameAudioTest
{
namespace
{
using Game::SoundEntry;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;

using Sources = GcVector<Ref<AudioSource>>;

// The entries' sources in list order.
Sources EntrySources()
{
    // The result is a snapshot: the refs are copied out, so a later Play changes the manager's
    // list but not a vector already taken. The instance must exist before this is called, since it
    // is read straight from the statics.
    Sources sources;
    Ref<System::Collections::Generic::List<SoundEntry>> entries = SoundManager::Statics().instance->entries;
    for (int32_t i = 0; i < entries->Count(); ++i)
        sources.push_back(entries->get_Item(i)->source);
    return sources;
}

bool Holds(const Sources& sources, const Ref<AudioSource>& source)
{
    for (const Ref<AudioSource>& s : sources)
        if (s == source)
            return true;
    return false;
}
} // namespace

// Adds the two kinds of source the list cases need: entries that fill the list, and a newcomer
// that asks for a place in it. The newcomer sounds at 880 Hz, so its share of the mix can be
// measured at that tone while the entries are still playing.
class SoundManagerTest : public GameAudioTest
{
protected:
    // count playing sources of priority, entered with category and the
    // interruptible flag (the first one's flag is firstInterruptible).
    Sources Fill(int count, int32_t category, bool firstInterruptible, bool interruptible, int32_t priority = 128)
    {
        // The sources come back in the order they were entered, whatever order the manager's list
        // has, so a case can name full[1] as the second one played.
        Sources sources;
        for (int i = 0; i < count; ++i)
        {
            Ref<AudioSource> source = PlayingSource("entry", priority);
            // Only the first source takes firstInterruptible. Fill(10, 0, false, true) therefore
            // gives one protected entry followed by nine that may be evicted.
            SoundManager::Play(source, source->get_clip(), category, i == 0 ? firstInterruptible : interruptible);
            sources.push_back(source);
        }
        return sources;
    }
    // A new, silent source of priority.
    Ref<AudioSource> Newcomer(int32_t priority)
    {
        Ref<AudioSource> source = AddSource(NewObject("newcomer"), MakeTone(880.0, 0.5));
        source->set_priority(priority);
        return source;
    }
};

// One test runs a table of named cases, each a lambda that builds its own scene, plays sounds and
// checks the list, the pool or the mixed output.
TEST_F(SoundManagerTest, DecidesWhichEffectSoundsPlayAndKeepsItsSourcesAndVolumes)
{
    // Made once, before the loop, and captured by reference, so the same clip serves several cases
    // and has to outlive all of them.
    const Ref<AudioClip> tone = MakeTone(440.0, 0.5);
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a category-3 sound replaces the one interruptible category-3 sound of a full list",
         [&] {
             // Nine protected category-0 entries and one category-3 entry make the full ten,
             // leaving the category-3 one as the only possible victim.
             Sources kept = Fill(9, 0, false, false);
             Sources old = Fill(1, 3, true, true);
             // The newcomer has the same priority 128 as the entries, which alone wins no place in
             // a full list, so the swap must come from the category.
             Ref<AudioSource> fresh = Newcomer(128);
             SoundManager::Play(fresh, fresh->get_clip(), 3, false);
             Sources now = EntrySources();
             EXPECT_EQ(now.size(), 10u);
             EXPECT_TRUE(Holds(now, fresh));
             EXPECT_FALSE(Holds(now, old[0]));
             EXPECT_GT(AudioKitTest::ToneDb(Mix(4096), 880.0), -30.0) << "the newcomer plays";
         }},
        {"a category-3 sound is refused while the only category-3 sound is not interruptible",
         [&] {
             // The reverse setup: nine category-0 entries could be interrupted and the newcomer's
             // 100 beats their 128. It is still refused, which shows that for category 3 the
             // category rule decides before priority does.
             Fill(9, 0, true, true);
             Sources old = Fill(1, 3, false, false);
             Ref<AudioSource> fresh = Newcomer(100);
             SoundManager::Play(fresh, fresh->get_clip(), 3, false);
             Sources now = EntrySources();
             EXPECT_EQ(now.size(), 10u);
             EXPECT_FALSE(Holds(now, fresh));
             EXPECT_TRUE(Holds(now, old[0]));
             EXPECT_LT(AudioKitTest::ToneDb(Mix(4096), 880.0), -60.0) << "the newcomer is silent";
         }},
        {"priority 100 evicts the first interruptible entry of a full list of 128s",
         [&] {
             // full[0] is protected, so the search has to pass over it and take full[1]. full[2]
             // is checked as well, to show that a single entry makes room.
             Sources full = Fill(10, 0, false, true);
             Ref<AudioSource> fresh = Newcomer(100);
             SoundManager::Play(fresh, fresh->get_clip(), 0, false);
             Sources now = EntrySources();
             EXPECT_EQ(now.size(), 10u);
             EXPECT_TRUE(Holds(now, fresh));
             EXPECT_TRUE(Holds(now, full[0])) << "not interruptible";
             EXPECT_FALSE(Holds(now, full[1]));
             EXPECT_TRUE(Holds(now, full[2]));
         }},
        {"priority 128 evicts nothing from a full list of 128s and is not played",
         [&] {
             // Every entry may be interrupted here, so only the priority can refuse the newcomer:
             // 128 against 128 is a tie, and a tie does not evict.
             Sources full = Fill(10, 0, true, true);
             Ref<AudioSource> fresh = Newcomer(128);
             SoundManager::Play(fresh, fresh->get_clip(), 0, true);
             Sources now = EntrySources();
             EXPECT_EQ(now.size(), 10u);
             EXPECT_FALSE(Holds(now, fresh));
             EXPECT_EQ(fresh->get_volume(), 1.0f) << "refused before the volume";
             EXPECT_LT(AudioKitTest::ToneDb(Mix(4096), 880.0), -60.0);
         }},
        {"finished and destroyed entries free their places",
         [&] {
             // No entry may be interrupted and the newcomer's 255 is the least important priority
             // used here, so it can only get in through places that have become free.
             Sources full = Fill(10, 0, false, false);
             full[3]->Stop();
             KeltoEngine::Object::DestroyImmediate(full[6]->get_gameObject());
             Ref<AudioSource> fresh = Newcomer(255);
             SoundManager::Play(fresh, fresh->get_clip(), 0, false);
             Sources now = EntrySources();
             // Ten entries less the stopped and the destroyed one, plus the newcomer, make nine.
             // The count is what shows that full[6] has gone, as its object no longer exists to be
             // looked up.
             EXPECT_EQ(now.size(), 9u);
             EXPECT_TRUE(Holds(now, fresh));
             EXPECT_FALSE(Holds(now, full[3]));
         }},
        {"a playing source played again is not restarted; each play multiplies its volume again",
         [&] {
             SoundManager::SetEffectsVolume(0.5f);
             Ref<AudioSource> source = PlayingSource("looping", 128);
             // The product is written back to the source, so it compounds: 0.8 * 0.5 gives 0.4 on
             // the first play, and 0.4 * 0.5 gives 0.2 on the second.
             source->set_volume(0.8f);
             SoundManager::Play(source, source->get_clip(), 0, false);
             EXPECT_FLOAT_EQ(source->get_volume(), 0.4f);
             // Has to be mixed before the second play, while the volume is still 0.4, to serve as
             // the reference for the ratio below.
             const double first = Rms(Mix(8192), 0, 8192);
             SoundManager::Play(source, source->get_clip(), 0, false);
             EXPECT_FLOAT_EQ(source->get_volume(), 0.2f);
             EXPECT_TRUE(source->get_isPlaying());
             EXPECT_EQ(EntrySources().size(), 1u);
             // One voice at half the level once the volume change has
             // ramped in: no second one started.
             EXPECT_NEAR(Rms(Mix(8192), 4096, 8192) / first, 0.5, 0.02);
         }},
        {"entries are kept least important first",
         [&] {
             // Entered out of order on purpose. A larger number means less important, so 10, 200,
             // 50, 200 must end up as 200, 200, 50, 10, with both equal priorities kept.
             for (int32_t priority : {10, 200, 50, 200})
                 Fill(1, 0, false, false, priority);
             std::vector<int32_t> order;
             for (const Ref<AudioSource>& source : EntrySources())
                 order.push_back(source->get_priority());
             EXPECT_EQ(order, (std::vector<int32_t>{200, 200, 50, 10}));
         }},
        {"pooled: three sources named 0, 1, 2 under the manager, then the one at cursor 0 again",
         [&] {
             // The instance is created first so that the pool size can be changed before the first
             // PlayAt.
             SoundManager::EnsureInstance();
             Manager().maxSources = 3;
             Ref<GameObject> parent = NewObject("parent");
             Sources played;
             // The first three plays fill the pool with Sound0 to Sound2. The fourth finds it
             // full, takes index 0 again and leaves the cursor at 1.
             for (int i = 0; i < 4; ++i)
                 played.push_back(SoundManager::PlayAt(parent->get_transform(), 128, tone, 0, false, 5.0f));
             for (int i = 0; i < 3; ++i)
             {
                 EXPECT_EQ(played[i]->get_gameObject()->get_name()->ToUtf8(), "Sound" + std::to_string(i));
                 EXPECT_TRUE(played[i]->get_transform()->get_parent() == Manager().get_transform());
             }
             EXPECT_TRUE(played[3] == played[0]);
             EXPECT_EQ(Manager().pool->Count(), 3);
             EXPECT_EQ(Manager().poolCursor, 1);
         }},
        {"not pooled: a new object under the parent that destroys itself after the lifetime",
         [&] {
             SoundManager::EnsureInstance();
             Manager().pooling = false;
             Ref<GameObject> parent = NewObject("parent");
             parent->get_transform()->set_position(Vector3(1, 2, 3));
             Ref<AudioSource> source = SoundManager::PlayAt(parent->get_transform(), 90, tone, 0, false, 0.3f);
             Ref<GameObject> object = source->get_gameObject();
             EXPECT_EQ(object->get_name()->ToUtf8(), "Sound");
             EXPECT_TRUE(object->get_transform()->get_parent() == parent->get_transform());
             EXPECT_EQ(object->get_transform()->get_position().y, 2.0f);
             EXPECT_EQ(source->get_priority(), 90);
             // The lifetime passed to PlayAt replaces the 5 seconds that the component's
             // constructor sets.
             EXPECT_EQ(object->GetComponent<Game::TimedSelfDestroy>()->lifetime, 0.3f);
             EXPECT_EQ(Manager().pool->Count(), 0);
             const float start = KeltoEngine::Time::get_time();
             // Stays at -1 if the object is still there after 40 frames (0.8 s), which then fails
             // the lower bound below.
             float gone = -1;
             for (int frame = 0; frame < 40 && gone < 0; ++frame)
             {
                 Frame(0.02);
                 // The ref is still held, but it tests false once the object it refers to has been
                 // destroyed.
                 if (!object)
                     gone = KeltoEngine::Time::get_time() - start;
             }
             // 0.3 s is 15 frames of 0.02 s. The upper bound leaves two more frames, because the
             // countdown begins only when the component's Start runs.
             EXPECT_GE(gone, 0.3f - 1e-4f);
             EXPECT_LE(gone, 0.34f + 1e-4f);
         }},
        {"volumes above 1 become 1; the music volume scales the loop's own volume",
         [&] {
             SoundManager::PlayMusic(tone, true, 0, 0.8f);
             Ref<AudioSource> loop = Manager().loopSource;
             // On failure this leaves only the current lambda, so the remaining cases still run.
             ASSERT_TRUE(loop);
             EXPECT_TRUE(loop->get_transform()->get_parent() == Manager().get_transform());
             // The loop's own 0.8 is kept apart from the music volume: 0.5 gives 0.4, and going
             // back to 1 gives 0.8 again. Unlike the effect sounds, nothing compounds.
             SoundManager::SetVolume(0.5f);
             EXPECT_FLOAT_EQ(loop->get_volume(), 0.4f);
             SoundManager::SetVolume(1.5f);
             EXPECT_EQ(SoundManager::GetVolume(), 1.0f);
             EXPECT_FLOAT_EQ(loop->get_volume(), 0.8f);
             SoundManager::SetEffectsVolume(-0.5f);
             EXPECT_EQ(SoundManager::GetEffectsVolume(), -0.5f) << "no lower bound";
             SoundManager::SetEffectsVolume(3.0f);
             EXPECT_EQ(SoundManager::GetEffectsVolume(), 1.0f);
         }},
        {"a reset for a scene stops the entries, drops the pool and sets the capacity; the loop stays",
         [&] {
             Ref<AudioSource> caller = PlayingSource("caller", 128);
             SoundManager::Play(caller, caller->get_clip(), 0, false);
             Ref<GameObject> pooled = SoundManager::PlayAt(NewObject("parent")->get_transform(), 128, tone, 0,
                                                           false, true, 5.0f)->get_gameObject();
             SoundManager::PlayMusic(tone, true, 0, 1.0f);
             SoundManager::ResetForScene(4);
             EXPECT_FALSE(caller->get_isPlaying());
             EXPECT_EQ(Manager().entries->Count(), 0);
             EXPECT_EQ(Manager().pool->Count(), 0);
             EXPECT_EQ(Manager().maxSources, 4);
             // Fetched before the frame, because afterwards the source component is gone and can
             // no longer lead to its object.
             Ref<GameObject> callerObject = caller->get_gameObject();
             // The reset stops the sounds and empties the lists at once, but the destroyed
             // component and pooled object are checked only after a frame has passed.
             Frame(0.02);
             EXPECT_FALSE(caller) << "the caller's source component goes";
             EXPECT_TRUE(callerObject) << "its object stays";
             EXPECT_FALSE(pooled);
             EXPECT_TRUE(Manager().loopSource && Manager().loopSource->get_isPlaying());
         }},
        {"capacity 0 silences every play operation, with a warning in development builds",
         [&] {
             SoundManager::ResetForScene(0);
             EXPECT_NE(Log().Text().find("a capacity of 0 silences every sound"), std::string::npos);
             EXPECT_FALSE(SoundManager::PlayAt(NewObject("parent")->get_transform(), 128, tone, 0, false, 5.0f));
             Ref<AudioSource> source = Newcomer(128);
             SoundManager::Play(source, source->get_clip(), 0, false);
             SoundManager::PlayMusic(tone, true, 0, 1.0f);
             EXPECT_EQ(Manager().entries->Count(), 0);
             EXPECT_FALSE(Manager().loopSource);
             EXPECT_LT(AudioKitTest::LevelDb(Mix(4096)), -90.0);
         }},
        {"a paused listener silences the effect sounds but not the music",
         [&] {
             KeltoEngine::AudioListener::set_pause(true);
             EXPECT_FALSE(SoundManager::PlayAt(NewObject("parent")->get_transform(), 128, tone, 0, false, 5.0f));
             Ref<AudioSource> source = Newcomer(128);
             SoundManager::Play(source, source->get_clip(), 0, false);
             SoundManager::PlayMusic(tone, true, 0, 1.0f);
             EXPECT_EQ(Manager().entries->Count(), 0);
             EXPECT_TRUE(Manager().loopSource && Manager().loopSource->get_isPlaying());
             // The pause is a static setting, not part of this case's scene, so it is put back
             // here before the next case plays its effect sounds.
             KeltoEngine::AudioListener::set_pause(false);
         }},
        {"delays in samples land on their exact sample",
         [&] {
             // A constant level is at full strength from its very first sample, so the first sound
             // in the mix marks the exact start.
             const Ref<AudioClip> level = MakeClip(std::vector<float>(4096, 0.5f));
             Ref<Transform> parent = NewObject("parent")->get_transform();
             // Both delays are shorter than the 4096 samples mixed below, so the start falls
             // inside the measured stretch.
             for (int32_t delay : {1000, 2205})
             {
                 SoundManager::PlayAt(parent, 128, level, 0, false, delay, 5.0f);
                 EXPECT_EQ(FirstSound(Mix(4096)), size_t(delay));
                 // With a delay of 2205 the clip ends at sample 6301. The two mixes cover 12288,
                 // so the next round starts in silence.
                 Mix(8192); // past the sound
             }
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Runs before every case, so entries, pool settings and volumes left by one do not decide
        // the next.
        Fresh();
        c.run();
    }
}
} // namespace GameAudioTest
