// The breakable animated object, the contact logger that logs the same
// events, and the launcher that fires projectiles towards the camera.
#include "Game/SceneUtilities/Behaviours/Tests/SceneBehavioursTestFixture.h"

#include "Game/SceneUtilities/Behaviours/AnimatedBreakable.h"
#include "Game/SceneUtilities/Behaviours/BreakableTexts.h"
#include "Game/SceneUtilities/Behaviours/CameraLauncher.h"
#include "Game/SceneUtilities/Behaviours/ContactLogger.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Physics/Collider.h"
#include "ScriptingApi/Physics/Collision.h"
#include "ScriptingApi/Physics/Rigidbody.h"

#include "Platform/Aotrun/List.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"
#include "Runtime/Objects/GameObject.h"

namespace SceneBehavioursTest
{
namespace
{
using Game::AnimatedBreakable;
using Game::BreakableTexts;
using Game::CameraLauncher;
using KeltoEngine::Collider;
using KeltoEngine::GameObject;
using KeltoEngine::Quaternion;
using KeltoEngine::Rigidbody;
using KeltoEngine::Vector3;
using System::Collections::Generic::List;

// Shares one template object, made in SetUp under the name "Shards". Its copies carry a longer
// name, so Named can count them without counting the template.
class BreakableTest : public SceneBehavioursTest
{
protected:
    // An object at (3, 1, 0) turned a quarter about y, with an animation
    // holding the loop clip and a breakable that leaves "Shards" behind.
    Ref<AnimatedBreakable> NewBreakable()
    {
        ::Animation* native =
            NewLegacyTestAnimation("Vase", {NewLegacyTestClip(AnimatedBreakable::LoopClipName, 0, 1)});
        // The native animation already has a game object. Wrapping that one puts the breakable on
        // the same object as the animation it has to watch.
        Ref<GameObject> object = Wrap<GameObject>(native->GetGameObjectPtr());
        // Neither the position nor the turn is a default value, so a replacement that failed to
        // take them over would show in the test.
        object->get_transform()->set_position(Vector3(3, 1, 0));
        object->get_transform()->set_rotation(Quaternion::Euler(0, 90, 0));
        Ref<AnimatedBreakable> breakable = object->AddComponent<AnimatedBreakable>();
        breakable->replacementPrefab = shards;
        return breakable;
    }
    // The live objects of that name.
    static Ref<List<GameObject>> Named(const std::string& name)
    {
        // Whole names are compared, so looking for "Shards(Clone)_broken" does not pick up the
        // template or a clone that was never renamed.
        Ref<List<GameObject>> found = New<List<GameObject>>();
        Ref<Array<KeltoEngine::Object>> all = KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<GameObject>());
        for (int32_t i = 0; i < all->get_Length(); ++i)
        {
            Ref<GameObject> object = Cast<GameObject>(all[i]);
            if (object->get_name()->ToUtf8() == name)
                found->Add(object);
        }
        return found;
    }
    void SetUp() override
    {
        SceneBehavioursTest::SetUp();
        shards = NewObject("Shards", Vector3(0, -50, 0), {});
    }
    Ref<GameObject> shards;
};

TEST_F(BreakableTest, AHitWhileLoopingMakesOneReplacement)
{
    Ref<AnimatedBreakable> breakable = NewBreakable();
    Ref<GameObject> object = breakable->get_gameObject();
    // The frame gives the new component its start. The loop must be playing afterwards, because a
    // hit on a stopped animation breaks nothing.
    Frame(kFrame, {});
    Ref<KeltoEngine::Animation> animation = object->GetComponent<KeltoEngine::Animation>();
    ASSERT_TRUE(animation->IsPlaying("idle"_s));

    // Two hits in one frame: the first breaks, the second finds the loop
    // stopped.
    object->SendMessage("OnCollisionEnter"_s, New<KeltoEngine::Collision>(),
                        KeltoEngine::SendMessageOptions::RequireReceiver);
    object->SendMessage("HandleEventB"_s, "any"_s, KeltoEngine::SendMessageOptions::RequireReceiver);
    // Both messages write the same line, and a hit is logged even when it no longer breaks
    // anything, hence two lines but one replacement.
    EXPECT_EQ(Log().Count(BreakableTexts::EventB), 2);
    EXPECT_FALSE(animation->get_isPlaying());
    Frame(kFrame, {});
    // The variable is never reset: a reference to a destroyed engine object tests false by itself.
    EXPECT_FALSE(object);
    Ref<List<GameObject>> made = Named("Shards(Clone)_broken");
    ASSERT_EQ(made->get_Count(), 1);
    // The template stands at y -50 without a turn, so these values can only come from the broken
    // object.
    EXPECT_EQ(Show(made->get_Item(0)->get_transform()->get_position()), "(3.00, 1.00, 0.00)");
    EXPECT_EQ(Show(made->get_Item(0)->get_transform()->get_eulerAngles()), "(0.00, 90.00, 0.00)");

    // Stopped before the hit: logged, left in place, nothing made.
    Ref<AnimatedBreakable> still = NewBreakable();
    Frame(kFrame, {});
    still->GetComponent<KeltoEngine::Animation>()->Stop();
    // Called directly and with a null argument, as the outcome depends on the animation's state
    // and not on what was hit.
    still->HandleEventB(nullptr);
    Frame(kFrame, {});
    EXPECT_TRUE(still);
    // Still 1: this is the replacement left by the first half of the test.
    EXPECT_EQ(Named("Shards(Clone)_broken")->get_Count(), 1);
}

// Sends each message to a contact logger and to a breakable and expects the shared text twice, one
// line from each receiver.
TEST_F(BreakableTest, EventsLogTheirLinesOnBothClasses)
{
    Ref<AnimatedBreakable> breakable = NewBreakable();
    Ref<GameObject> logger = NewObject("Probe", Vector3(0, 0, 0), {});
    logger->AddComponent<Game::Behaviours::ContactLogger>();
    Frame(kFrame, {});
    // The wall stands at y -20, away from both receivers, so that it serves as an argument without
    // causing contacts of its own.
    Ref<System::Object> collider = NewBox("Wall", Vector3(0, -20, 0), Vector3(1, 1, 1))->GetComponent<Collider>();
    Ref<System::Object> collision = New<KeltoEngine::Collision>();
    const struct
    {
        const char* message;
        bool trigger; // carries a collider, else a collision
        // OnCollisionEnter stands last because it breaks a looping breakable, while the other
        // messages still need that object as a receiver.
        const char* line;
    } kEvents[] = {{"OnTriggerEnter", true, BreakableTexts::EventA},
                   {"OnTriggerExit", true, BreakableTexts::EventC},
                   {"OnCollisionExit", false, BreakableTexts::EventD},
                   {"OnCollisionEnter", false, BreakableTexts::EventB}};
    for (const auto& e : kEvents)
    {
        SCOPED_TRACE(e.message);
        // Emptied in each round, so the count of 2 covers one message only.
        Log().Clear();
        Ref<System::Object> argument = e.trigger ? collider : collision;
        logger->SendMessage(System::String::New(e.message), argument,
                            KeltoEngine::SendMessageOptions::RequireReceiver);
        breakable->SendMessage(System::String::New(e.message), argument,
                               KeltoEngine::SendMessageOptions::RequireReceiver);
        EXPECT_EQ(Log().Count(e.line), 2) << Log().Text();
    }
    EXPECT_TRUE(logger); // the logger only logs
}

// The bodies sit at three depths: the object itself, a child and a grandchild. A search that left
// out the root or stopped at direct children would fail here.
TEST_F(BreakableTest, SetKinematicSwitchesEveryBodyBelow)
{
    Ref<AnimatedBreakable> breakable = NewBreakable();
    Ref<GameObject> root = breakable->get_gameObject();
    root->AddComponent<Rigidbody>();
    Ref<GameObject> child = NewObject("Leg", Vector3(0, 0, 0), {"Rigidbody"});
    child->get_transform()->set_parent(root->get_transform());
    Ref<GameObject> grandchild = NewObject("Foot", Vector3(0, 0, 0), {"Rigidbody"});
    grandchild->get_transform()->set_parent(child->get_transform());
    const Ref<GameObject> bodies[] = {root, child, grandchild};
    // Going back to true shows that the switch works in both directions, starting from states it
    // has set itself.
    for (const bool kinematic : {true, false, true})
    {
        SCOPED_TRACE(kinematic);
        breakable->SetKinematic(kinematic);
        for (const Ref<GameObject>& body : bodies)
            EXPECT_EQ(body->GetComponent<Rigidbody>()->get_isKinematic(), kinematic) << body->get_name()->ToUtf8();
    }
}

// A launch takes its velocity from a damping step whose state stays in dampVelocity, so a second
// launch from the same place differs from the first. The test runs the same two steps on its own
// state and compares the results.
TEST_F(BreakableTest, LaunchesShareTheDampingState)
{
    NewMainCamera(Vector3(0, 0, -10), Vector3(0, 0, 0));
    Ref<GameObject> prefab = NewObject("Ball", Vector3(0, -50, 0), {"Rigidbody"});
    // Gravity would change the ball's velocity during the frame, and it could no longer be
    // compared with the damping result.
    prefab->GetComponent<Rigidbody>()->set_useGravity(false);
    Ref<GameObject> object = NewObject("Launcher", Vector3(0, 2, 0), {});
    Ref<CameraLauncher> launcher = object->AddComponent<CameraLauncher>();
    launcher->projectilePrefab = prefab;
    Frame(kFrame, {object});
    EXPECT_EQ(Named("Ball(Clone)")->get_Count(), 0); // not raised: nothing

    // What two damping steps give from a resting state.
    Vector3 state(0, 0, 0);
    // The step goes from the launcher's position to the camera's. It updates state, which is why
    // the next line gets another result from equal arguments.
    const Vector3 first = Vector3::DampTowards(Vector3(0, 2, 0), Vector3(0, 0, -10), state, 0.3f);
    const Vector3 second = Vector3::DampTowards(Vector3(0, 2, 0), Vector3(0, 0, -10), state, 0.3f);
    // If both steps printed alike, the test could not tell a kept state from one reset at each
    // launch.
    ASSERT_NE(Show(first), Show(second));
    std::vector<std::string> velocities;
    Ref<GameObject> previous;
    for (int i = 0; i < 2; ++i)
    {
        launcher->launch = true;
        Frame(kFrame, {object});
        EXPECT_FALSE(launcher->launch);
        Ref<List<GameObject>> balls = Named("Ball(Clone)");
        // Earlier balls stay alive, so the count is 1 after the first launch and 2 after the
        // second.
        ASSERT_EQ(balls->get_Count(), i + 1);
        // The newest clone: the one not seen before.
        Ref<GameObject> ball = balls->get_Item(0) == previous ? balls->get_Item(1) : balls->get_Item(0);
        // The search promises no order, so this round's ball is remembered to recognise the other
        // one next time. In the first round previous is null and item 0 is taken.
        previous = ball;
        velocities.push_back(Show(ball->GetComponent<Rigidbody>()->get_velocity()));
        EXPECT_EQ(Show(ball->get_transform()->get_position()), "(0.00, 2.00, 0.00)");
    }
    EXPECT_EQ(velocities, (std::vector<std::string>{Show(first), Show(second)}));
    // The launcher's state must also match after both steps, not just the velocities made from it.
    EXPECT_EQ(Show(launcher->dampVelocity), Show(state));
    EXPECT_EQ(Log().Count(CameraLauncher::LaunchLogPrefix), 2);

    // Without a prefab the launch fails once and is not retried.
    launcher->projectilePrefab = nullptr;
    launcher->launch = true;
    Log().Clear();
    Frame(kFrame, {object});
    // If the flag survived the failure, this second frame would raise again and the count would be
    // 2.
    Frame(kFrame, {object});
    EXPECT_FALSE(launcher->launch);
    EXPECT_EQ(Log().Count("Unhandled Exception: System.ArgumentException"), 1) << Log().Text();
}
} // namespace
} // namespace SceneBehavioursTest
