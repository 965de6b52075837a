// Objects that end themselves (after a delay, releasing their children, or
// on a message) and the blocking prefab loader.
#include "Game/SceneUtilities/Behaviours/Tests/SceneBehavioursTestFixture.h"

#include "Game/SceneUtilities/Behaviours/DelayedDestroy.h"
#include "Game/SceneUtilities/Behaviours/DisposableTags.h"
#include "Game/SceneUtilities/Behaviours/ThreadedPrefabLoader.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Quaternion.h"

namespace SceneBehavioursTest
{
namespace
{
using Game::DelayedDestroy;
using Game::ThreadedPrefabLoader;
using KeltoEngine::GameObject;
using KeltoEngine::Quaternion;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;

class LifecycleHelpersTest : public SceneBehavioursTest
{
};

// The object has to survive the expected number of frames and be gone in the next. A delay that is
// no whole number of frames rounds up: 0.05 s is 2.5 frames, so 3 are survived.
TEST_F(LifecycleHelpersTest, DelayedDestroyGoesAfterItsDelay)
{
    const struct
    {
        float delay;
        int framesAlive; // whole frames of 0.02 s after the start frame
    } kCases[] = {{0.0f, 0}, {0.05f, 3}, {0.1f, 5}, {1.0f, 50}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.delay);
        Ref<GameObject> object = NewObject("Doomed", Vector3(0, 0, 0), {});
        // Set before the first frame, because that is the frame in which the script starts.
        object->AddComponent<DelayedDestroy>()->delay = c.delay;
        Frame(kFrame, {}); // start, and a zero delay's call
        int alive = 0;
        // The limit is twice the longest expected wait, so an object that never goes fails the
        // test instead of hanging it.
        while (object && alive < 100)
        {
            Frame(kFrame, {});
            // Counts only frames after which the object is still there; the one that removes it is
            // not included.
            if (object)
                ++alive;
        }
        EXPECT_FALSE(object);
        EXPECT_EQ(alive, c.framesAlive);
    }
}

// Runs the same scene with and without releaseChildren. The parent is moved, turned and scaled, so
// a child that merely kept its local values after being released would visibly jump.
TEST_F(LifecycleHelpersTest, ReleasedChildrenStayAtTheirWorldPoses)
{
    for (const bool release : {true, false})
    {
        SCOPED_TRACE(release);
        Ref<GameObject> parent = NewObject("Parent", Vector3(1, 2, 3), {});
        parent->get_transform()->set_rotation(Quaternion::Euler(0, 90, 0));
        parent->get_transform()->set_localScale(Vector3(2, 2, 2));
        Ref<GameObject> child = NewObject("Child", Vector3(0, 0, 0), {});
        child->get_transform()->set_parent(parent->get_transform());
        // Scaled by 2 and turned by 90 about y, this offset becomes (0, 0, -2), which puts the
        // child at world (1, 2, 1). Its turn adds up to 90 + 30 = 120.
        child->get_transform()->set_localPosition(Vector3(1, 0, 0));
        child->get_transform()->set_localEulerAngles(Vector3(0, 30, 0));
        child->get_transform()->set_localScale(Vector3(1, 1, 1));
        // Recorded while the parent still exists, to be compared after it is gone.
        const Vector3 world = child->get_transform()->get_position();
        EXPECT_EQ(Show(child->get_transform()->get_eulerAngles()), "(0.00, 120.00, 0.00)");
        EXPECT_EQ(Show(child->get_transform()->get_lossyScale()), "(2.00, 2.00, 2.00)");
        Ref<DelayedDestroy> destroy = parent->AddComponent<DelayedDestroy>();
        destroy->delay = 0;
        destroy->releaseChildren = release;
        // The first frame starts the script, the second leaves time for the removal to take
        // effect.
        Frame(kFrame, {});
        Frame(kFrame, {});
        EXPECT_FALSE(parent);
        // An assertion that ends the test, since the checks below use the child. Without release
        // the child must go together with its parent.
        ASSERT_EQ(bool(child), release);
        if (release)
        {
            // Without a parent, the world scale of 2 has to be held by the child itself, whose
            // local scale was 1 before.
            EXPECT_FALSE(child->get_transform()->get_parent());
            EXPECT_EQ(Show(child->get_transform()->get_position()), Show(world));
            EXPECT_EQ(Show(child->get_transform()->get_eulerAngles()), "(0.00, 120.00, 0.00)");
            EXPECT_EQ(Show(child->get_transform()->get_lossyScale()), "(2.00, 2.00, 2.00)");
        }
    }
}

// Gives adding a component of a certain type the shape of a plain function, so that the table
// below can hold one pointer for each tag class.
template<class Tag>
void Tag_(const Ref<GameObject>& object)
{
    object->AddComponent<Tag>();
}

TEST_F(LifecycleHelpersTest, EachTagGoesOnItsMessage)
{
    const struct
    {
        const char* name;
        void (*add)(const Ref<GameObject>&);
    } kTags[] = {{"A", &Tag_<Game::DisposableTagA>},
                 {"B", &Tag_<Game::DisposableTagB>},
                 {"C", &Tag_<Game::DisposableTagC>},
                 {"D", &Tag_<Game::DisposableTagD>}};
    for (const auto& tag : kTags)
    {
        SCOPED_TRACE(tag.name);
        Ref<GameObject> object = NewObject("Tagged", Vector3(0, 0, 0), {});
        tag.add(object);
        Frame(kFrame, {});
        // A tag alone must not end its object: it is still there after a full frame and goes only
        // after the message.
        EXPECT_TRUE(object);
        object->SendMessage("DestroySelf"_s, KeltoEngine::SendMessageOptions::RequireReceiver);
        Frame(kFrame, {});
        // The log is printed on failure, as it may hold the reason why the message had no effect.
        EXPECT_FALSE(object) << Log().Text();
    }
}

TEST_F(LifecycleHelpersTest, LoaderKeepsTheLastCloneWhenALoadFails)
{
    Ref<GameObject> prefab = NewObject("Crate", Vector3(0, -50, 0), {});
    // Registered before the load, which finds the prefab by this path; the other path used below
    // is never registered and so fails.
    SetResource("Prefabs/Crate", prefab);
    Ref<ThreadedPrefabLoader> loader = New<ThreadedPrefabLoader>();

    Ref<GameObject> first = loader->LoadAndWait("Prefabs/Crate"_s);
    // Ends the test on null, because the next lines use the clone.
    ASSERT_TRUE(first);
    EXPECT_NE(first.Get(), prefab.Get());
    EXPECT_EQ(first->get_name()->ToUtf8(), "Crate(Clone)");
    // LoadAndWait returns only when the load is done, so the loader can be used again at once.
    EXPECT_FALSE(loader->IsBusy());
    EXPECT_EQ(loader->path->ToUtf8(), "Prefabs/Crate");

    Ref<GameObject> second = loader->LoadAndWait("Prefabs/Missing"_s);
    // After one success, a failed load returns the earlier clone. A caller therefore cannot
    // recognise the failure by a null result; only a loader that has never succeeded returns null.
    EXPECT_EQ(second.Get(), first.Get());
    EXPECT_EQ(loader->GetInstance().Get(), first.Get());
    EXPECT_FALSE(loader->IsBusy());
    EXPECT_TRUE(Log().Contains(ThreadedPrefabLoader::LoadFailedPrefix));

    // A fresh loader whose only load fails hands back null.
    EXPECT_FALSE(New<ThreadedPrefabLoader>()->LoadAndWait("Prefabs/Missing"_s));
}
} // namespace
} // namespace SceneBehavioursTest
