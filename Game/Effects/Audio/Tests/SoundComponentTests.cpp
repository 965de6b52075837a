// The sound components through the audio manager and the kit's memory
// output: what every play form takes from the component and what it is
// given, the preset, interval, random-clip, game-data and music players,
// their development-build errors, and timed self-destruction.
#include "Game/Effects/Audio/Tests/GameAudioTestFixture.h"

#include "Game/Effects/Audio/GameDataSoundPlayer.h"
#include "Game/Effects/Audio/IntervalSoundPlayer.h"
#include "Game/Effects/Audio/MusicPlayer.h"
#include "Game/Effects/Audio/PresetSoundPlayer.h"
#include "Game/Effects/Audio/RandomClipPlayer.h"
#include "Game/Effects/Audio/SoundLibrary.h"
#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Effects/Audio/TimedSelfDestroy.h"
#include "Game/State/Tests/GameStateTesting.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/GcAllocator.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include <functional>
#include <set>

namespace GameAudioTest
{
namespace
{
using Game::SoundEntry;
using Game::SoundPlayer;
using KeltoEngine::Transform;

// The manager's entry for source, or null.
Ref<SoundEntry> EntryOf(const Ref<AudioSource>& source)
{
    // Needs a live manager, since the static instance is used without a test. Sources are compared
    // by reference, and the first entry that matches is returned.
    Ref<System::Collections::Generic::List<SoundEntry>> entries = SoundManager::Statics().instance->entries;
    for (int32_t i = 0; i < entries->Count(); ++i)
        if (entries->get_Item(i)->source == source)
            return entries->get_Item(i);
    return Ref<SoundEntry>();
}

// "Class" of the managed exception body raised, or "nothing".
std::string RaisedBy(const std::function<void()>& body)
{
    // Only managed exceptions are caught; a C++ exception of another kind passes through and fails
    // the test.
    try
    {
        body();
    }
    catch (const ManagedException& raised)
    {
        // The bare class name without its namespace, so callers compare with
        // "IndexOutOfRangeException" alone.
        return Cast<System::Exception>(raised.Get())->GetRtClass()->name;
    }
    return "nothing";
}

// A list of clips.
Ref<Array<AudioClip>> ClipList(std::initializer_list<Ref<AudioClip>> clips)
{
    // A managed array has a fixed length, so it is made at the list's size before the slots are
    // filled.
    Ref<Array<AudioClip>> list = Array<AudioClip>::New(int32_t(clips.size()));
    int32_t i = 0;
    for (const Ref<AudioClip>& clip : clips)
        list[i++] = clip;
    return list;
}

// The component's own settings, and the different ones the forms are given.
constexpr float kLevels[] = {0.2f, 0.4f}; // of clips 0 and 1
// These values differ from the constructor's defaults (128, 5.0 and 1.0) as well, so a form that
// used a default instead of the field would be noticed.
constexpr int32_t kOwnPriority = 77, kOwnCategory = 5, kOwnDelay = 300;
constexpr bool kOwnInterruptible = true;
constexpr float kOwnVolume = 0.6f, kOwnLifetime = 2.5f;
// Each of these differs from its counterpart above, for example 33 against 77 or 500 samples
// against 300, so taking the wrong one of the two changes a checked result.
constexpr int32_t kPriority = 33, kCategory = 7, kDelay = 500, kIndex = 1;
constexpr bool kInterruptible = false;
constexpr float kVolume = 0.25f;
} // namespace

// Adds to the fixture a player with known settings and a measurement of what the output does to a
// known level, from which the tests work out the levels they expect.
class SoundComponentTest : public GameAudioTest
{
protected:
    // A sound player on "player" with two clips of steady levels (0.2, 0.4)
    // and its own settings; the manager does not pool, so each sound has an
    // object of its own.
    Ref<SoundPlayer> MakePlayer()
    {
        // Must run before Manager() is used, which dereferences the static instance that SetUp and
        // Fresh set to null.
        SoundManager::EnsureInstance();
        Manager().pooling = false;
        Ref<SoundPlayer> player = AddScript<SoundPlayer>(NewObject("player"));
        // 22050 samples last half a second, well past the longest delay plus one mix (500 + 2048
        // samples). Because the level is constant, a single sample is enough to read the volume.
        player->clips = ClipList({MakeClip(std::vector<float>(22050, kLevels[0])),
                                  MakeClip(std::vector<float>(22050, kLevels[1]))});
        // Set after AddScript, because the component's constructor has already written its
        // defaults by then.
        player->priority = kOwnPriority;
        player->category = kOwnCategory;
        player->interruptible = kOwnInterruptible;
        player->delay = kOwnDelay;
        player->volume = kOwnVolume;
        player->lifetime = kOwnLifetime;
        return player;
    }
    // What one sample of a steady clip of level 1 at volume 1 gives in the
    // left channel.
    float UnitGain()
    {
        // Plays straight on a source and not through the manager, so the manager's handling of
        // volume has no part in the measured value.
        Ref<AudioSource> source = AddSource(NewObject("unit"), MakeClip(std::vector<float>(22050, 1.0f)));
        source->Play();
        const std::vector<float> left = Mix(2048);
        source->Stop();
        // Mixes once more after the stop and drops the result, so that the end of this sound does
        // not reach the caller's next mix.
        Mix(2048);
        return left[1000];
    }
};

// Every form of the three families against the component's settings (own*)
// and the arguments it is given: where the sound sits, its clip (seen in the
// mix by its level), priority, category, interruptible flag, delay in
// samples and volume. A sound started at once is a one-shot at the source's
// volume on a source of that volume (so its level carries the volume
// twice); a delayed one plays the source's clip at the volume once.
TEST_F(SoundComponentTest, EveryPlayFormFillsWhatItIsNotGivenFromTheComponent)
{
    // Measured rather than written down, so the expected levels follow whatever the output makes
    // of a mono clip in the left channel.
    const float gain = UnitGain();
    // Keeps the level check meaningful. The quietest rows expect 0.2 * 0.25 * 0.25 = 0.0125 times
    // the gain; at a gain of 0.1 that is 0.00125, just above the tolerance of 0.001. With a
    // smaller gain, silence would pass.
    ASSERT_GT(gain, 0.1f);
    using Call = std::function<Ref<AudioSource>(SoundPlayer&, Ref<Transform>, Ref<AudioSource>)>;
    // One row of the table: the call, and what the source, its entry and the mix must show after
    // it.
    struct Form
    {
        const char* form;
        Call call;
        bool ownParent; // false: the given parent (the PlayOn forms: the given source)
        // The PlayOn rows give -1 as priority. It is not compared, because the loop reads the
        // priority only from sources the manager made.
        int32_t index, priority, category;
        bool interruptible;
        int32_t delay;
        float volume;
    };
    const bool own = true, given = false;
    // Capitals hold the component's own values and small letters the given ones. The row labels
    // use the same small letters for arguments, with t for the parent, n for the index and s for
    // the source.
    const int32_t P = kOwnPriority, C = kOwnCategory, D = kOwnDelay, p = kPriority, c = kCategory, d = kDelay;
    const bool I = kOwnInterruptible, i = kInterruptible;
    const float V = kOwnVolume, v = kVolume;
    // The PlayOn forms return nothing, so this wraps them to return the caller's source, and one
    // loop can check the three families. The body is captured by copy because the returned call
    // outlives this lambda's parameter.
    auto on = [](std::function<void(SoundPlayer&, Ref<AudioSource>)> body) -> Call {
        return [body](SoundPlayer& s, Ref<Transform>, Ref<AudioSource> source) {
            body(s, source);
            return source;
        };
    };
    // The constants are typed, and that picks the overload: kInterruptible is a bool, kIndex an
    // int32_t and kVolume a float. A bare number in their place could end up in another form than
    // the label says.
    const Form forms[] = {
        {"PlayDelayed()", [](SoundPlayer& s, Ref<Transform>, Ref<AudioSource>) { return s.PlayDelayed(); }, own, 0, P, C, I, D, 1.0f},
        {"PlayDelayed(i)", [](SoundPlayer& s, Ref<Transform>, Ref<AudioSource>) { return s.PlayDelayed(kInterruptible); }, own, 0, P, C, i, D, 1.0f},
        {"PlayDelayed(t)", [](SoundPlayer& s, Ref<Transform> t, Ref<AudioSource>) { return s.PlayDelayed(t); }, given, 0, P, C, I, D, 1.0f},
        {"PlayDelayed(t, i)", [](SoundPlayer& s, Ref<Transform> t, Ref<AudioSource>) { return s.PlayDelayed(t, kInterruptible); }, given, 0, P, C, i, D, 1.0f},
        {"PlayDelayed(n)", [](SoundPlayer& s, Ref<Transform>, Ref<AudioSource>) { return s.PlayDelayed(kIndex); }, own, 1, P, C, I, D, 1.0f},
        {"PlayDelayed(n, i)", [](SoundPlayer& s, Ref<Transform>, Ref<AudioSource>) { return s.PlayDelayed(kIndex, kInterruptible); }, own, 1, P, C, i, D, 1.0f},
        {"PlayDelayed(t, n)", [](SoundPlayer& s, Ref<Transform> t, Ref<AudioSource>) { return s.PlayDelayed(t, kIndex); }, given, 1, P, C, I, D, 1.0f},
        {"PlayDelayed(t, n, i)", [](SoundPlayer& s, Ref<Transform> t, Ref<AudioSource>) { return s.PlayDelayed(t, kIndex, kInterruptible); }, given, 1, P, C, i, D, 1.0f},
        {"PlayWithDelay(d)", [](SoundPlayer& s, Ref<Transform>, Ref<AudioSource>) { return s.PlayWithDelay(kDelay); }, own, 0, P, C, I, d, 1.0f},
        {"PlayWithDelay(n, d)", [](SoundPlayer& s, Ref<Transform>, Ref<AudioSource>) { return s.PlayWithDelay(kIndex, kDelay); }, own, 1, P, C, I, d, 1.0f},
        {"PlayDelayed(n, p, c, i, d)", [](SoundPlayer& s, Ref<Transform>, Ref<AudioSource>) { return s.PlayDelayed(kIndex, kPriority, kCategory, kInterruptible, kDelay); }, own, 1, p, c, i, d, 1.0f},
        {"PlayDelayed(t, n, p, c, i, d)", [](SoundPlayer& s, Ref<Transform> t, Ref<AudioSource>) { return s.PlayDelayed(t, kIndex, kPriority, kCategory, kInterruptible, kDelay); }, given, 1, p, c, i, d, 1.0f},
        {"Play()", [](SoundPlayer& s, Ref<Transform>, Ref<AudioSource>) { return s.Play(); }, own, 0, P, C, I, 0, V},
        {"Play(i)", [](SoundPlayer& s, Ref<Transform>, Ref<AudioSource>) { return s.Play(kInterruptible); }, own, 0, P, C, i, 0, V},
        {"Play(v)", [](SoundPlayer& s, Ref<Transform>, Ref<AudioSource>) { return s.Play(kVolume); }, own, 0, P, C, I, 0, v},
        {"Play(i, v)", [](SoundPlayer& s, Ref<Transform>, Ref<AudioSource>) { return s.Play(kInterruptible, kVolume); }, own, 0, P, C, i, 0, v},
        {"Play(t)", [](SoundPlayer& s, Ref<Transform> t, Ref<AudioSource>) { return s.Play(t); }, given, 0, P, C, I, 0, V},
        {"Play(t, i)", [](SoundPlayer& s, Ref<Transform> t, Ref<AudioSource>) { return s.Play(t, kInterruptible); }, given, 0, P, C, i, 0, V},
        {"Play(t, v)", [](SoundPlayer& s, Ref<Transform> t, Ref<AudioSource>) { return s.Play(t, kVolume); }, given, 0, P, C, I, 0, v},
        {"Play(t, i, v)", [](SoundPlayer& s, Ref<Transform> t, Ref<AudioSource>) { return s.Play(t, kInterruptible, kVolume); }, given, 0, P, C, i, 0, v},
        {"Play(n)", [](SoundPlayer& s, Ref<Transform>, Ref<AudioSource>) { return s.Play(kIndex); }, own, 1, P, C, I, 0, V},
        {"Play(n, i)", [](SoundPlayer& s, Ref<Transform>, Ref<AudioSource>) { return s.Play(kIndex, kInterruptible); }, own, 1, P, C, i, 0, V},
        {"Play(n, v)", [](SoundPlayer& s, Ref<Transform>, Ref<AudioSource>) { return s.Play(kIndex, kVolume); }, own, 1, P, C, I, 0, v},
        {"Play(n, i, v)", [](SoundPlayer& s, Ref<Transform>, Ref<AudioSource>) { return s.Play(kIndex, kInterruptible, kVolume); }, own, 1, P, C, i, 0, v},
        {"Play(t, n)", [](SoundPlayer& s, Ref<Transform> t, Ref<AudioSource>) { return s.Play(t, kIndex); }, given, 1, P, C, I, 0, V},
        {"Play(t, n, i)", [](SoundPlayer& s, Ref<Transform> t, Ref<AudioSource>) { return s.Play(t, kIndex, kInterruptible); }, given, 1, P, C, i, 0, V},
        {"Play(t, n, v)", [](SoundPlayer& s, Ref<Transform> t, Ref<AudioSource>) { return s.Play(t, kIndex, kVolume); }, given, 1, P, C, I, 0, v},
        {"Play(t, n, i, v)", [](SoundPlayer& s, Ref<Transform> t, Ref<AudioSource>) { return s.Play(t, kIndex, kInterruptible, kVolume); }, given, 1, P, C, i, 0, v},
        {"Play(n, p, c, i)", [](SoundPlayer& s, Ref<Transform>, Ref<AudioSource>) { return s.Play(kIndex, kPriority, kCategory, kInterruptible); }, own, 1, p, c, i, 0, V},
        {"Play(n, p, c, i, v)", [](SoundPlayer& s, Ref<Transform>, Ref<AudioSource>) { return s.Play(kIndex, kPriority, kCategory, kInterruptible, kVolume); }, own, 1, p, c, i, 0, v},
        {"Play(t, n, p, c, i, v)", [](SoundPlayer& s, Ref<Transform> t, Ref<AudioSource>) { return s.Play(t, kIndex, kPriority, kCategory, kInterruptible, kVolume); }, given, 1, p, c, i, 0, v},
        {"PlayOn(s)", on([](SoundPlayer& s, Ref<AudioSource> a) { s.PlayOn(a); }), given, 0, -1, C, I, 0, V},
        {"PlayOn(s, i)", on([](SoundPlayer& s, Ref<AudioSource> a) { s.PlayOn(a, kInterruptible); }), given, 0, -1, C, i, 0, V},
        {"PlayOn(s, n)", on([](SoundPlayer& s, Ref<AudioSource> a) { s.PlayOn(a, kIndex); }), given, 1, -1, C, I, 0, V},
        {"PlayOn(s, n, i)", on([](SoundPlayer& s, Ref<AudioSource> a) { s.PlayOn(a, kIndex, kInterruptible); }), given, 1, -1, C, i, 0, V},
        {"PlayOn(s, v)", on([](SoundPlayer& s, Ref<AudioSource> a) { s.PlayOn(a, kVolume); }), given, 0, -1, C, I, 0, v},
        {"PlayOn(s, i, v)", on([](SoundPlayer& s, Ref<AudioSource> a) { s.PlayOn(a, kInterruptible, kVolume); }), given, 0, -1, C, i, 0, v},
        {"PlayOn(s, n, v)", on([](SoundPlayer& s, Ref<AudioSource> a) { s.PlayOn(a, kIndex, kVolume); }), given, 1, -1, C, I, 0, v},
        {"PlayOn(s, n, i, v)", on([](SoundPlayer& s, Ref<AudioSource> a) { s.PlayOn(a, kIndex, kInterruptible, kVolume); }), given, 1, -1, C, i, 0, v},
        // The complete form leaves the source's volume as it was (0.5 here).
        {"PlayOn(s, n, c, i)", on([](SoundPlayer& s, Ref<AudioSource> a) { s.PlayOn(a, kIndex, kCategory, kInterruptible); }), given, 1, -1, c, i, 0, 0.5f},
    };
    for (const Form& f : forms)
    {
        // Puts the form's label into failure messages, since the rows share the same checks.
        SCOPED_TRACE(f.form);
        // Each row starts without a manager and without objects, so neither an entry nor a sound
        // of the row before can satisfy its checks. The unit source is removed here too.
        Fresh();
        Ref<SoundPlayer> player = MakePlayer();
        Ref<Transform> other = NewObject("other")->get_transform();
        // The caller's source has no clip of its own, so what is heard from it must come from the
        // player's list.
        Ref<AudioSource> caller = AddSource(NewObject("caller"), Ref<AudioClip>());
        // 0.5 is neither the component's volume (0.6) nor the given one (0.25), so a PlayOn form
        // that forgets to set the volume is caught.
        caller->set_volume(0.5f);
        Ref<AudioSource> source = f.call(*player, other, caller);
        ASSERT_TRUE(source);
        const bool onCaller = source == caller;
        // Parent, priority and lifetime are checked on objects the manager made for the sound. The
        // caller's source keeps its own object and priority, so these checks do not apply to it.
        if (!onCaller)
        {
            Ref<Transform> expected = f.ownParent ? player->get_transform() : other;
            EXPECT_TRUE(source->get_transform()->get_parent() == expected);
            EXPECT_EQ(source->get_priority(), f.priority);
            // Without pooling the sound's object carries its own timer, which is where the
            // player's lifetime of 2.5 seconds must arrive.
            EXPECT_EQ(source->get_gameObject()->GetComponent<Game::TimedSelfDestroy>()->lifetime, kOwnLifetime);
        }
        Ref<SoundEntry> entry = EntryOf(source);
        // Asserted because the lines below read through the entry.
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->category, f.category);
        EXPECT_EQ(entry->interruptible, f.interruptible);
        EXPECT_FLOAT_EQ(source->get_volume(), f.volume);
        const std::vector<float> left = Mix(2048);
        // The clips have sound from their first sample, so the first one heard sits exactly at the
        // delay: 0, 300 or 500.
        EXPECT_EQ(FirstSound(left), size_t(f.delay));
        // Worked through for clip 1: Play(n, v) gives 0.4 * 0.25 * 0.25 = 0.025 times the gain,
        // PlayDelayed(n) gives 0.4 * 1 * 1 = 0.4 times it, and the PlayOn that leaves the volume
        // at 0.5 gives 0.4 * 0.5 * 0.5 = 0.1 times it.
        const float level = kLevels[f.index] * f.volume * (f.delay != 0 ? 1.0f : f.volume) * gain;
        // Sample 1500 lies 1000 samples behind the longest delay and still inside the 2048 that
        // were mixed.
        EXPECT_NEAR(left[1500], level, 1e-3f);
    }
}

// Each case gets a fresh manager and player. The preset and game-data cases leave that player
// alone and build their own component, but rely on the manager that came with it.
TEST_F(SoundComponentTest, PlayersPlayTheirPresetsAndRefuseWhatTheyCannotPlay)
{
    struct Case
    {
        const char* name;
        std::function<void(SoundPlayer&)> run;
    };
    const Case cases[] = {
        {"an index beyond the two clips plays nothing; a negative one raises; no preset here",
         [&](SoundPlayer& player) {
             EXPECT_FALSE(player.PlayConfigured());
             // Index 2 with two clips is the first one out of range, so this checks the boundary
             // itself.
             EXPECT_FALSE(player.Play(2));
             EXPECT_FALSE(player.PlayDelayed(2));
             // A refused play must not leave an entry behind in the manager.
             EXPECT_EQ(Manager().entries->Count(), 0);
             // -1 is below the clip count and so passes the range test; the array access is what
             // raises.
             EXPECT_EQ(RaisedBy([&] { player.Play(-1); }), "IndexOutOfRangeException");
             player.clips = Array<AudioClip>::New(0);
             EXPECT_FALSE(player.Play());
         }},
        {"a source set to 0.3 before the manager's effects volume of 0.5 plays at 0.15",
         [&](SoundPlayer& player) {
             SoundManager::SetEffectsVolume(0.5f);
             Ref<AudioSource> source = AddSource(NewObject("caller"), Ref<AudioClip>());
             player.PlayOn(source, 0.3f);
             // The source's own volume shows the product 0.3 * 0.5 = 0.15, not the 0.3 that was
             // asked for.
             EXPECT_FLOAT_EQ(source->get_volume(), 0.15f);
             player.PlayOn(Ref<AudioSource>(), 0.3f); // a gone source plays nothing
         }},
        {"the preset's priority, category and volume win over the inherited ones",
         [&](SoundPlayer&) {
             Ref<Game::PresetSoundPlayer> preset = AddScript<Game::PresetSoundPlayer>(NewObject("preset"));
             preset->clips = ClipList({MakeTone(440, 0.2), MakeTone(660, 0.2)});
             preset->soundIndex = 1;
             preset->soundPriority = 40;
             preset->soundCategory = 4;
             preset->soundVolume = 0.7f;
             // While isOn is false the configured play returns null, although clips and index are
             // valid.
             EXPECT_FALSE(preset->PlayConfigured()) << "off";
             preset->isOn = true;
             Ref<AudioSource> source = preset->PlayConfigured();
             ASSERT_TRUE(source);
             EXPECT_EQ(source->get_priority(), 40);
             EXPECT_EQ(EntryOf(source)->category, 4);
             EXPECT_FLOAT_EQ(source->get_volume(), 0.7f);
             EXPECT_TRUE(source->get_clip() == preset->clips[1]);
             Ref<AudioSource> caller = AddSource(NewObject("caller"), Ref<AudioClip>());
             // Called with the source alone, the preset fills in its own volume and category,
             // where a plain player would use the inherited fields.
             preset->PlayOn(caller);
             EXPECT_FLOAT_EQ(caller->get_volume(), 0.7f);
             EXPECT_EQ(EntryOf(caller)->category, 4);
         }},
        {"the game-data player's second list serves its own indexed plays",
         [&](SoundPlayer&) {
             Ref<Game::GameDataSoundPlayer> weapon = AddScript<Game::GameDataSoundPlayer>(NewObject("weapon"));
             // Turned off so that the lists set by hand below are the ones in use.
             weapon->loadFromGameData = false;
             weapon->clips = ClipList({MakeTone(440, 0.2)});
             weapon->altClips = ClipList({MakeTone(550, 0.2), MakeTone(660, 0.2)});
             weapon->volume = 0.5f;
             // Index 1 exists only in altClips, as clips has a single entry; a sound at all shows
             // which list was used.
             Ref<AudioSource> source = weapon->Play(1);
             ASSERT_TRUE(source);
             EXPECT_TRUE(source->get_clip() == weapon->altClips[1]);
             EXPECT_FALSE(weapon->Play(2));
             // The qualified name calls the base class's form, which still reads clips.
             Ref<AudioSource> inherited = weapon->SoundPlayer::Play(0);
             ASSERT_TRUE(inherited);
             EXPECT_TRUE(inherited->get_clip() == weapon->clips[0]);
             Ref<AudioSource> caller = AddSource(NewObject("caller"), Ref<AudioClip>());
             // Index 1 again exists only in the second list, so the entry checked below proves
             // that PlayOn uses that list as well.
             weapon->PlayOn(caller, 1);
             EXPECT_FLOAT_EQ(caller->get_volume(), 0.5f);
             EXPECT_TRUE(EntryOf(caller));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fresh();
        Ref<SoundPlayer> player = MakePlayer();
        c.run(*player);
    }
}

// Pooled sources outlive their sounds: the player still plays at every
// interval, the first one second after its start.
TEST_F(SoundComponentTest, IntervalPlayerPlaysOneSecondAfterStartThenEveryTwoToFiveSecondsPooled)
{
    SoundManager::ResetForScene(30);
    Ref<Game::IntervalSoundPlayer> player = AddScript<Game::IntervalSoundPlayer>(NewObject("interval"));
    player->clips = ClipList({MakeTone(440, 0.1), MakeTone(550, 0.1)});
    player->isOn = true;
    player->indexCount = 2;
    ASSERT_TRUE(Manager().pooling);
    // The component starts within this frame, so the times below are measured from its end.
    Frame(0.02); // its start
    const float start = KeltoEngine::Time::get_time();
    std::vector<float> plays;
    int32_t pooled = 0;
    while (KeltoEngine::Time::get_time() - start < 30.0f)
    {
        Frame(0.02);
        // A change in the pool's count is taken as a play, so the recorded time is exact to one
        // frame of 0.02 seconds.
        if (Manager().pool->Count() != pooled)
        {
            pooled = Manager().pool->Count();
            plays.push_back(KeltoEngine::Time::get_time() - start);
        }
    }
    // With the longest gaps the plays fall at about 1, 6, 11, 16, 21 and 26 seconds, so six is the
    // fewest that 30 seconds can hold.
    ASSERT_GE(plays.size(), 6u) << "a pooled source that finished counts as gone";
    // 0.021 is one frame of 0.02 seconds plus a little for rounding; the gaps below get the same
    // slack on both sides.
    EXPECT_NEAR(plays[0], 1.0f, 0.021f);
    for (size_t k = 1; k < plays.size(); ++k)
    {
        EXPECT_GE(plays[k] - plays[k - 1], 2.0f - 0.021f) << k;
        EXPECT_LE(plays[k] - plays[k - 1], 5.0f + 0.021f) << k;
    }
    // While the last sound still plays, no other starts.
    player->lastSource = Manager().pool->get_Item(0);
    // The 60-second clip outlasts the 300 frames below. Those cover 6 seconds, more than the
    // longest gap of 5, so another play would have come due if the sound did not hold it back.
    player->lastSource->set_clip(MakeTone(440, 60.0));
    player->lastSource->Play();
    for (int frame = 0; frame < 300; ++frame)
        Frame(0.02);
    EXPECT_EQ(Manager().pool->Count(), pooled);
}

TEST_F(SoundComponentTest, RandomClipPlayerNeverPicksTheLastClipUnlessAnyClip)
{
    const Ref<Array<AudioClip>> three = ClipList({MakeTone(440, 0.1), MakeTone(550, 0.1), MakeTone(660, 0.1)});
    for (bool anyClip : {false, true})
    {
        SCOPED_TRACE(anyClip ? "any clip" : "not the last");
        std::set<int32_t> picked;
        for (int trial = 0; trial < 200; ++trial)
        {
            // A new component for each trial, because the pick is made when it wakes.
            Ref<Game::RandomClipPlayer> player = AddScript<Game::RandomClipPlayer>(NewObject("random"));
            player->clips = three;
            player->anyClip = anyClip;
            // AddScript has already woken the component, before clips and anyClip were set, so it
            // is woken again to pick with these values.
            player->Awake();
            picked.insert(player->clipIndex);
            // Destroyed at once, so that the 400 objects of both rounds do not pile up.
            KeltoEngine::Object::DestroyImmediate(player->get_gameObject());
        }
        // Comparing whole sets checks both sides: no forbidden index was picked, and each allowed
        // one came up at least once in the 200 trials.
        EXPECT_EQ(picked, anyClip ? (std::set<int32_t>{0, 1, 2}) : (std::set<int32_t>{0, 1}));
    }
}

// Consecutive pairs of clips are the two sounds of one equipped slot; an
// empty slot gives no clip and loads nothing.
TEST_F(SoundComponentTest, GameDataPlayerLoadsEachSlotsTwoSoundsAtStart)
{
    // Declared first and therefore destroyed last, after the locals that work with the static
    // profile replaced below.
    GameStateTesting::StateGuard guard;
    Game::GameState::Statics().profile = New<Game::PlayerProfile>();
    // A reference to the profile's own array, so the writes below change what the player reads.
    Ref<Array<int32_t>> equipped = Game::GameState::Statics().profile->equippedItems;
    // Slot 0 holds item 2 and slot 1 item 1; the -1 in slot 2 marks it empty.
    equipped[0] = 2;
    equipped[1] = 1;
    equipped[2] = -1;
    const Game::GameData::StaticFields& data = Game::GameData::Statics();
    // Builds a path from the game data itself: folder, then the record of the item in that slot,
    // then the column of its first or second sound. The test therefore does not depend on
    // particular file names.
    auto path = [&](int32_t slot, bool second) {
        return std::string(Game::GameData::kSoundFolder) +
               data.itemRecords[slot][equipped[slot]][second ? data.colSound2 : data.colSound1]->ToUtf8();
    };
    // The order counts: slot by slot, first sound before second, because the list is compared with
    // the requests as they came in.
    const std::vector<std::string> expected = {path(0, false), path(0, true), path(1, false), path(1, true)};
    // Keeps the references for the comparison below, as the fixture remembers lent clips by
    // instance ID only.
    GcVector<Ref<AudioClip>> lent;
    for (const std::string& p : expected)
    {
        lent.push_back(MakeTone(440, 0.1));
        LendResource(p, lent.back());
    }
    Ref<Game::GameDataSoundPlayer> player = AddScript<Game::GameDataSoundPlayer>(NewObject("weapon"));
    // Six places for three slots of two sounds; slot s fills 2 * s and 2 * s + 1, so slot 1 fills
    // 2 and 3.
    player->clips = Array<AudioClip>::New(6);
    Frame(0.02);
    // Exactly four requests: the empty slot must not ask for anything, not even in vain.
    EXPECT_EQ(TakeLoadedPaths(), expected);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_TRUE(player->clips[k] == lent[k]) << k;
    // Places 4 and 5 belong to the empty slot 2 and stay null.
    EXPECT_FALSE(player->clips[4]);
    EXPECT_FALSE(player->clips[5]);
}

TEST_F(SoundComponentTest, MusicPlayerPlaysItsTracksOnTheLoopAndStopsAndPausesIt)
{
    Ref<Game::MusicPlayer> music = AddScript<Game::MusicPlayer>(NewObject("music"));
    music->clips = ClipList({MakeTone(440, 1.0), MakeTone(660, 1.0)});
    music->loop = true;
    music->volume = 0.5f;
    music->priority = 3;
    Frame(0.02);
    // The test makes no manager itself; by the end of the first frame the music player has brought
    // one up.
    Ref<AudioSource> loop = Manager().loopSource;
    ASSERT_TRUE(loop);
    EXPECT_TRUE(loop->get_clip() == music->clips[0]);
    EXPECT_TRUE(loop->get_isPlaying());
    EXPECT_EQ(loop->get_priority(), 3);
    EXPECT_FLOAT_EQ(loop->get_volume(), 0.5f);
    // The two tracks have different frequencies, so a tone at 440 shows that the first one is
    // really heard.
    EXPECT_GT(AudioKitTest::ToneDb(Mix(4096), 440.0), -30.0);
    music->PlayTrack(1);
    EXPECT_TRUE(loop->get_clip() == music->clips[1]);
    // Two tracks have indices 0 and 1, so 2 is refused and the current clip stays.
    music->PlayTrack(2);
    EXPECT_TRUE(loop->get_clip() == music->clips[1]) << "no third track";
    music->Pause();
    EXPECT_FALSE(loop->get_isPlaying());
    // Clip 1 is already set on the paused source, so this call has to bring the same clip back to
    // playing.
    music->PlayTrack(1, false);
    EXPECT_TRUE(loop->get_isPlaying()) << "the same clip resumes";
    music->Stop();
    EXPECT_FALSE(loop->get_isPlaying());
    Mix(4096); // the stop ramps out
    EXPECT_LT(AudioKitTest::LevelDb(Mix(4096)), -90.0);

    Ref<Game::MusicPlayer> empty = AddScript<Game::MusicPlayer>(NewObject("silent"));
    empty->clips = Array<AudioClip>::New(0);
    Frame(0.02);
    // The exception does not reach the test from Frame; it ends up in the console text, which is
    // why it is looked for there.
    EXPECT_NE(Log().Text().find("IndexOutOfRangeException"), std::string::npos) << "start with no clips raises";
}

// A source without a clip, a clip index beyond the list and no clips to
// pick the last of: errors in development builds only.
TEST_F(SoundComponentTest, DevelopmentBuildsReportTheSceneErrors)
{
    for (bool debug : {true, false})
    {
        SCOPED_TRACE(debug ? "development" : "release");
        Fresh();
        // Fresh leaves the captured text alone, so it is cleared here; otherwise the release round
        // would still find the messages of the development round.
        Log().Clear();
        // Set before the scripts start, because the first of the errors belongs to the library's
        // start.
        SetDebugBuild(debug);
        Ref<GameObject> object = NewObject("library");
        AddSource(object, Ref<AudioClip>());
        AddScript<Game::SoundLibrary>(object);
        Ref<Game::RandomClipPlayer> player = AddScript<Game::RandomClipPlayer>(NewObject("random"));
        player->silent = true;
        player->clips = ClipList({MakeTone(440, 0.1), MakeTone(550, 0.1), MakeTone(660, 0.1)});
        Frame(0.02);
        // 5 is beyond the three clips and must be reported; 2 is the last valid index and must be
        // accepted without depending on the failed call before it.
        player->SelectClip(5);
        player->SelectClip(2);
        EXPECT_EQ(player->clipIndex, 2);
        // The clips are swapped for an empty list only now, as the calls above need the three.
        player->clips = Array<AudioClip>::New(0);
        player->SelectLastClip();
        const std::string text = Log().Text();
        const char* const errors[] = {"SoundLibrary: the audio source has no clip",
                                      "RandomClipPlayer: clip index 5 is not below the clip count 3",
                                      "RandomClipPlayer: there are no clips"};
        // The comparison with debug covers both rounds: each message must be present in a
        // development build and absent in a release build.
        for (const char* error : errors)
            EXPECT_EQ(text.find(error) != std::string::npos, debug) << error;
    }
}

// The library's own source plays its clip through the manager at start.
TEST_F(SoundComponentTest, SoundLibraryPlaysItsOwnSourceAtStart)
{
    Ref<GameObject> object = NewObject("library");
    // AddSource leaves the source stopped with play-on-awake off, so the tone heard at the end
    // must have been started by the library.
    Ref<AudioSource> source = AddSource(object, MakeTone(440, 0.5));
    Ref<Game::SoundLibrary> library = AddScript<Game::SoundLibrary>(object);
    // Set before the frame in which the library starts, since the entry has to carry these values.
    library->category = 3;
    library->interruptible = true;
    Frame(0.02);
    Ref<SoundEntry> entry = EntryOf(source);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->category, 3);
    EXPECT_TRUE(entry->interruptible);
    EXPECT_GT(AudioKitTest::ToneDb(Mix(4096), 440.0), -30.0);
}

TEST_F(SoundComponentTest, TimedSelfDestroyUsesTheLifetimeItHasAtItsStart)
{
    struct Case
    {
        const char* name;
        // The lifetime before the start, the one set after it, and the seconds after which the
        // object must be gone.
        float before, after, expected;
    } const cases[] = {
        {"changed before its start", 0.5f, 0.5f, 0.5f},
        {"changed after its start", 5.0f, 0.2f, 5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<GameObject> object = NewObject("short-lived");
        Ref<Game::TimedSelfDestroy> timer = AddScript<Game::TimedSelfDestroy>(object);
        // Read before anything is assigned, so this is the component's own default.
        EXPECT_EQ(timer->lifetime, 5.0f) << "the default";
        timer->lifetime = c.before;
        Frame(0.02); // its start
        const float start = KeltoEngine::Time::get_time();
        // In the second case this shortens 5.0 to 0.2 after the start and must have no effect. In
        // the first it repeats the 0.5 that was set before the start.
        timer->lifetime = c.after;
        // -1 means not gone yet; if the object never goes, the lower bound below fails.
        float gone = -1;
        // 400 frames of 0.02 seconds are 8 seconds, enough for the 5-second case but still an end
        // to the loop.
        for (int frame = 0; frame < 400 && gone < 0; ++frame)
        {
            Frame(0.02);
            // A reference to a destroyed object tests as false, although the variable still holds
            // it.
            if (!object)
                gone = KeltoEngine::Time::get_time() - start;
        }
        EXPECT_GE(gone, c.expected - 1e-3f);
        // The object can go only in a frame, so it may be up to one frame of 0.02 seconds late;
        // the lower bound allows for float rounding alone.
        EXPECT_LE(gone, c.expected + 0.021f);
    }
}
} // namespace GameAudioTest
