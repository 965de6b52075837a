// The animation, lifetime and switch scripts: the model switcher's choices,
// errors and shown objects; destruction after an animation (real time), a
// delay and whole seconds; auto-play and the animation control.
#include "Game/Effects/Tests/EffectsTestFixture.h"

#include "Game/Effects/AnimationAutoPlay.h"
#include "Game/Effects/AnimationControl.h"
#include "Game/Effects/DestroyAfterAnimation.h"
#include "Game/Effects/DestroyAfterDelay.h"
#include "Game/Effects/DestroyAfterSeconds.h"
#include "Game/Effects/EffectTexts.h"
#include "Game/Effects/ModelSwitcher.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Quaternion.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace EffectsTest
{
namespace
{
using Game::ModelSwitcher;
using KeltoEngine::GameObject;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;
namespace Texts = Game::EffectTexts;

constexpr int32_t kWrapOnce = 1;

// Runs the legacy animation together with the scripts and builds objects with a single clip, for
// scripts whose effect depends on how far an animation has played.
class LifetimeTest : public EffectsTest
{
protected:
    // A frame as the player runs it with the legacy animation after the
    // updates.
    void AnimatedFrame(float dt, std::initializer_list<Ref<GameObject>> updated)
    {
        Frame(dt, updated);
        // Coming after Frame, this takes up what a script started or stopped in its update within
        // the same frame.
        GetAnimationManager()->Update();
    }
    // An object whose animation has one clip of that length, played once.
    Ref<GameObject> Animated(const char* name, float length)
    {
        ::Animation* native = NewLegacyTestAnimation(name, {NewLegacyTestClip("clip", kWrapOnce, length)});
        Ref<KeltoEngine::Animation> animation = Wrap<KeltoEngine::Animation>(reinterpret_cast<::Object*>(native));
        // Play without a name uses the default clip, so the only clip is made the default. It is
        // fetched back through its state to get the script-side object.
        animation->set_clip(animation->GetState("clip"_s)->get_clip());
        return animation->get_gameObject();
    }
    // Real time, which keeps its pace when a test changes the time scale.
    static float Now() { return KeltoEngine::Time::get_realtimeSinceStartup(); }
};

class SwitcherTest : public EffectsTest
{
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        // The prefabs stand at height 5 and both anchors at height 0, so a copy that stayed at its
        // prefab's position would show in the text Placed returns.
        Ref<GameObject> holder = NewObject("switcher", Vector3(0, 0, 0), {});
        switcher = holder->AddComponent<ModelSwitcher>();
        switcher->prefabs = Array<GameObject>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            switcher->prefabs[i] = NewObject(("model" + std::to_string(i + 1)).c_str(), Vector3(0, 5, 0), {});
        switcher->firstAnchor = NewObject("left", Vector3(-2, 0, 0), {})->get_transform();
        switcher->secondAnchor = NewObject("right", Vector3(2, 0, 1), {})->get_transform();
        // Only this anchor is turned, so the rotation check fails for a copy that ignores its
        // anchor's rotation.
        switcher->secondAnchor->set_eulerAngles(Vector3(0, 90, 0));
    }
    // "name@anchor (x, y, z)" of an instance, "gone" once destroyed.
    static std::string Placed(const Ref<GameObject>& instance)
    {
        // An instance that was never set also reads as "gone"; the first pass of the placement
        // test relies on that for its "before" references. For a live instance the parent's name
        // is read unchecked, so it must hang under an anchor.
        if (!instance)
            return "gone";
        Ref<Transform> own = instance->get_transform();
        return instance->get_name()->ToUtf8() + "@" + own->get_parent()->get_name()->ToUtf8() + " " +
               Show(own->get_position());
    }
    Ref<ModelSwitcher> switcher;
};

TEST_F(SwitcherTest, ShowPlacesTheChosenPrefabsAtTheAnchors)
{
    // Choices count from 1, so {2, 3} picks prefabs[1] and prefabs[2]. A choice of 0 logs an error
    // and falls back to the first prefab: {0, 0} logs two errors and shows model1 twice, {1, 0}
    // logs one.
    const struct
    {
        int32_t first, second;
        const char* firstPlaced;
        const char* secondPlaced;
        int errors;
    } kCases[] = {
        {0, 0, "model1(Clone)@left (-2.00, 0.00, 0.00)", "model1(Clone)@right (2.00, 0.00, 1.00)", 2},
        {2, 3, "model2(Clone)@left (-2.00, 0.00, 0.00)", "model3(Clone)@right (2.00, 0.00, 1.00)", 0},
        {1, 0, "model1(Clone)@left (-2.00, 0.00, 0.00)", "model1(Clone)@right (2.00, 0.00, 1.00)", 1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.first) + ", " + std::to_string(c.second));
        // Show overwrites both fields, so the old instances are held here to check later that they
        // were destroyed.
        Ref<GameObject> before = switcher->firstInstance;
        Ref<GameObject> beforeSecond = switcher->secondInstance;
        Log().Clear();
        switcher->Show(c.first, c.second);
        EXPECT_EQ(Placed(switcher->firstInstance), c.firstPlaced);
        EXPECT_EQ(Placed(switcher->secondInstance), c.secondPlaced);
        EXPECT_LT(KeltoEngine::Quaternion::Angle(switcher->secondInstance->get_transform()->get_rotation(),
                                                 switcher->secondAnchor->get_rotation()),
                  0.01f);
        EXPECT_EQ(Log().Count(Texts::kFirstChoiceZero) + Log().Count(Texts::kSecondChoiceZero), c.errors);
        // The fallback is written back to the field: after a choice of 0 it reads 1.
        EXPECT_EQ(switcher->firstChoice, c.first == 0 ? 1 : c.first);
        EXPECT_EQ(switcher->secondChoice, c.second == 0 ? 1 : c.second);
        // Destroy takes effect at the end of a frame, so the replaced copies can be checked only
        // after one has run.
        Frame(kFrame, {});
        EXPECT_EQ(Placed(before), "gone") << "replaced";
        EXPECT_EQ(Placed(beforeSecond), "gone");
    }
}

TEST_F(SwitcherTest, AChoiceBeyondThePrefabsRaisesAtItsStep)
{
    // Puts a copy at each anchor first, so the failing calls below have something to remove or to
    // leave alone.
    switcher->Show(1, 1);
    Ref<GameObject> second = switcher->secondInstance;
    // Choice 4 means index 3 in an array of three. rfind from position 0 returning 0 is a
    // starts-with test, so the raised text must begin with this exception's name.
    EXPECT_EQ(Raised([&] { switcher->Show(4, 2); }).rfind("System.IndexOutOfRangeException", 0), 0u);
    Frame(kFrame, {});
    EXPECT_EQ(Placed(switcher->firstInstance), "gone") << "the first copy goes before the failing step";
    EXPECT_EQ(switcher->secondInstance, second) << "the second step did not run";
    // Only 0 has a fallback, so a negative choice raises as well. It fails in the second step,
    // after the first copy has been placed.
    EXPECT_EQ(Raised([&] { switcher->Show(1, -1); }).rfind("System.IndexOutOfRangeException", 0), 0u);
    EXPECT_EQ(Placed(switcher->firstInstance), "model1(Clone)@left (-2.00, 0.00, 0.00)");
}

TEST_F(SwitcherTest, MissingReferencesAreReportedOnlyInDevelopmentBuilds)
{
    for (bool development : {true, false})
    {
        SCOPED_TRACE(development);
        SetDebugBuild(development);
        Log().Clear();
        Ref<Transform> anchor = switcher->secondAnchor;
        // One thing is missing at a time: first an anchor, then the prefabs, here an empty array.
        // Each is put back before the next call, so the two Show calls account for one report
        // each, two in all.
        switcher->secondAnchor = nullptr;
        switcher->Show(2, 2);
        switcher->secondAnchor = anchor;
        Ref<Array<GameObject>> prefabs = switcher->prefabs;
        switcher->prefabs = Array<GameObject>::New(0);
        switcher->Show(2, 2);
        switcher->prefabs = prefabs;
        EXPECT_FALSE(switcher->firstInstance) << "nothing placed";
        EXPECT_EQ(Log().Count(Texts::kSwitcherUnset), development ? 2 : 0);
        // This fixture never sets objectC, so hiding and showing it each give one report in a
        // development build and stay silent otherwise.
        switcher->HideThird();
        switcher->ShowThird();
        EXPECT_EQ(Log().Count(Texts::kHideThirdUnset) + Log().Count(Texts::kShowThirdUnset), development ? 2 : 0);
    }
}

TEST_F(SwitcherTest, HideAndShowSwitchTheObjectsWithTheirChildren)
{
    const char* names[] = {"a", "b", "c"};
    Ref<Array<GameObject>> objects = Array<GameObject>::New(3), children = Array<GameObject>::New(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        objects[i] = NewObject(names[i], Vector3(0, 0, 0), {});
        children[i] = NewObject((std::string(names[i]) + " child").c_str(), Vector3(0, 0, 0), {});
        children[i]->get_transform()->SetParent(objects[i]->get_transform());
    }
    switcher->objectA = objects[0];
    switcher->objectB = objects[1];
    switcher->objectC = objects[2];
    // Two digits for each object, its own active flag and then its child's. The child's own flag
    // would stay 1 if only the parent were switched off, so "00" proves that the script switched
    // both.
    const auto state = [&] {
        std::string text;
        for (int32_t i = 0; i < 3; ++i)
            text += std::string(objects[i]->get_activeSelf() ? "1" : "0") + (children[i]->get_activeSelf() ? "1" : "0");
        return text;
    };
    switcher->HideFirst();
    EXPECT_EQ(state(), "001111");
    switcher->HideThird();
    EXPECT_EQ(state(), "001100");
    // The first and third objects are already off, so hiding the second leaves nothing on. Showing
    // the first then turns on its pair alone, "110000".
    switcher->HideSecond();
    switcher->ShowFirst();
    EXPECT_EQ(state(), "110000");
    switcher->ShowSecond();
    switcher->ShowThird();
    EXPECT_EQ(state(), "111111");
    switcher->DestroySelf();
    Frame(kFrame, {});
    EXPECT_FALSE(switcher);
}

TEST_F(LifetimeTest, DestroyAfterAnimationWaitsForTheClipAndTheMinimumRealTime)
{
    // The later of two moments decides. At half time scale the 0.4 s clip needs 0.8 s of real
    // time, less than the 1 s minimum, so the object goes after 1 s. The 3 s clip outlasts the
    // minimum.
    const struct
    {
        float clip;
        float destroyedAfter; // seconds of real time after start
    } kCases[] = {{0.4f, 1.0f}, {3.0f, 3.0f}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.clip);
        Ref<GameObject> object = Animated("burst", c.clip);
        object->AddComponent<Game::DestroyAfterAnimation>();
        object->GetComponent<KeltoEngine::Animation>()->Play();
        Time().Manager()->SetTimeScale(0.5f); // real time counts, not game time
        // Gives the script its start before the clock is read, so the measured time leaves out the
        // start frame.
        AnimatedFrame(kFrame, {object});
        const float started = Now();
        float destroyedAt = -1;
        // The 10 s limit ends the loop if the object is never destroyed. destroyedAt then stays -1
        // and the comparison below fails.
        while (destroyedAt < 0 && Now() < started + 10)
        {
            AnimatedFrame(0.05f, {object});
            if (!object)
                destroyedAt = Now() - started;
        }
        // Reset before the check, so that the next pass builds its object at normal speed.
        Time().Manager()->SetTimeScale(1);
        // The clip runs at scale 0.5: 3 s of clip are 6 s of real time.
        const float expected = c.clip * 2 > c.destroyedAfter ? c.clip * 2 : c.destroyedAfter;
        // The loop sees the destruction only at frame ends 0.05 s apart, so the tolerance is a
        // little more than one frame.
        EXPECT_NEAR(destroyedAt, expected, 0.06f);
    }
}

TEST_F(LifetimeTest, DestroyAfterAnimationWithoutAnAnimationRaisesAndStays)
{
    Ref<GameObject> object = NewObject("bare", Vector3(0, 0, 0), {});
    object->AddComponent<Game::DestroyAfterAnimation>();
    // 80 frames of 0.05 s are 4 s, well past the 1 s minimum, so the object would be gone if the
    // failure did not stop its destruction. At least 70 reports show that the script fails again
    // in nearly every frame, not just once.
    for (int frame = 0; frame < 80; ++frame)
        Frame(0.05f, {object});
    EXPECT_TRUE(object);
    EXPECT_GE(Log().Count("NullReferenceException"), 70) << Log().Text();
}

TEST_F(LifetimeTest, TimedDestructionCountsGameTimeFromStart)
{
    // Neither script's time is set, so this checks their defaults: no delay for the first and 5 s
    // for the second.
    Ref<GameObject> now = NewObject("now", Vector3(0, 0, 0), {});
    now->AddComponent<Game::DestroyAfterDelay>();
    Ref<GameObject> later = NewObject("later", Vector3(0, 0, 0), {});
    later->AddComponent<Game::DestroyAfterSeconds>();
    Frame(kFrame, {});
    EXPECT_FALSE(now) << "delay 0: at the end of its start frame";
    const float started = GameTime();
    // No object is listed for updates, so the countdown must run without them. The loop ends when
    // the reference reads as destroyed or after 10 s, and the 0.11 tolerance covers one 0.1 s
    // frame.
    while (later && GameTime() < started + 10)
        Frame(0.1f, {});
    EXPECT_NEAR(GameTime() - started, 5.0f, 0.11f);
}

TEST_F(LifetimeTest, AutoPlayAndControlDriveTheOwnAnimation)
{
    Ref<GameObject> named = Animated("named", 2.0f);
    named->AddComponent<Game::AnimationAutoPlay>()->animationName = "clip"_s;
    Ref<GameObject> unnamed = Animated("unnamed", 2.0f);
    unnamed->AddComponent<Game::AnimationAutoPlay>()->animationName = ""_s;
    Ref<GameObject> controlled = Animated("controlled", 2.0f);
    Ref<Game::AnimationControl> control = controlled->AddComponent<Game::AnimationControl>();
    control->speed = 0.25f;
    // The target is another object's animation. Speed and the first-update stop act on the
    // control's own animation, while Halt, PlayTarget and StopTarget act on the target, so each
    // effect can be checked apart.
    control->target = named->GetComponent<KeltoEngine::Animation>();
    controlled->GetComponent<KeltoEngine::Animation>()->Play();

    AnimatedFrame(kFrame, {}); // the start messages
    EXPECT_TRUE(named->GetComponent<KeltoEngine::Animation>()->get_isPlaying());
    EXPECT_FALSE(unnamed->GetComponent<KeltoEngine::Animation>()->get_isPlaying()) << "an empty name plays nothing";
    // The native component is used to read the speed and playing state of the clip by its name.
    auto* own = reinterpret_cast<::Animation*>(GetCachedPtrFromScriptingObject(
        controlled->GetComponent<KeltoEngine::Animation>().Get()));
    EXPECT_EQ(own->GetState("clip")->GetSpeed(), 0.25f);
    EXPECT_TRUE(own->IsPlaying("clip"));

    // The start frame listed no object, so this is the control's first update. It stops the
    // animation and clears the flag, which is why the Play below survives the next update.
    AnimatedFrame(kFrame, {controlled});
    EXPECT_FALSE(control->stopOnFirstUpdate);
    EXPECT_FALSE(own->IsPlaying("clip")) << "stopped at the first update";
    controlled->GetComponent<KeltoEngine::Animation>()->Play();
    AnimatedFrame(kFrame, {controlled});
    EXPECT_TRUE(own->IsPlaying("clip")) << "only the first update stops it";

    control->Halt();
    EXPECT_FALSE(named->GetComponent<KeltoEngine::Animation>()->get_isPlaying());
    control->PlayTarget();
    EXPECT_TRUE(named->GetComponent<KeltoEngine::Animation>()->get_isPlaying());
    // Without a target both calls must return quietly; an exception from either would fail the
    // test.
    control->target = nullptr;
    control->StopTarget();
    control->PlayTarget();
}
} // namespace
} // namespace EffectsTest
