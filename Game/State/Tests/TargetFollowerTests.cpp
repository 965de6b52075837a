// The target follower's late follow: position always, then the whole
// rotation or only the forward direction (kept upright); no target leaves
// the object in place with the engine's null-reference error each frame.
#include "Game/State/Tests/StateSceneTestFixture.h"

#include "Game/State/TargetFollower.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Aotrun;
using Game::TargetFollower;
using KeltoEngine::Quaternion;
using KeltoEngine::Vector3;
using SceneBehavioursTest::Show;
using StateSceneTest::StateSceneTest;

namespace
{
// The first two flags are the follower's settings, the last two what must match the target
// afterwards. A false result means that the direction must differ, not that it is left unchecked.
struct Follow
{
    const char* what;
    bool followForward, followRotation;
    bool forwardCopied, rotationCopied;
};

// With both flags set the whole rotation wins, so the first two rows expect the same result.
const Follow kFollows[] = {
    {"both flags: the whole rotation", true, true, true, true},
    {"rotation alone", false, true, true, true},
    {"forward alone: same direction, upright", true, false, true, false},
    {"neither: the position alone", false, false, false, false},
};

// Compares each axis on its own, with room for the rounding that turning angles into a rotation
// and back into directions brings.
bool Near(Vector3 a, Vector3 b) { return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f; }
} // namespace

TEST_F(StateSceneTest, TheFollowerCopiesThePositionAndTheRotationItIsSetFor)
{
    for (const Follow& f : kFollows)
    {
        SCOPED_TRACE(f.what);
        // Turned, pitched and rolled 40 degrees about its own forward axis.
        Ref<KeltoEngine::GameObject> target = NewObject("Target", Vector3(3, 2, -5), {});
        // The roll is what tells the last two results apart. Without it an upright follower would
        // have the target's up direction too, and "forward alone" could not be told from a full
        // copy.
        target->get_transform()->set_rotation(Quaternion::Euler(20, 30, 40));
        Ref<KeltoEngine::GameObject> object = NewObject("Follower", Vector3(0, 0, 0), {});
        Ref<TargetFollower> follower = object->AddComponent<TargetFollower>();
        follower->target = target->get_transform();
        follower->followForward = f.followForward;
        follower->followRotation = f.followRotation;
        Frame(kFrame, {});
        // Sent by hand after the frame, so the follow runs once at a known point, with the target
        // already in place.
        object->SendMessage("LateUpdate"_s, KeltoEngine::SendMessageOptions::DontRequireReceiver);

        Ref<KeltoEngine::Transform> own = object->get_transform();
        Ref<KeltoEngine::Transform> followed = target->get_transform();
        EXPECT_TRUE(Near(own->get_position(), Vector3(3, 2, -5))) << Show(own->get_position());
        EXPECT_EQ(Near(own->get_forward(), followed->get_forward()), f.forwardCopied) << Show(own->get_forward());
        EXPECT_EQ(Near(own->get_up(), followed->get_up()), f.rotationCopied) << Show(own->get_up());
        if (f.forwardCopied && !f.rotationCopied)
        {
            // The rolled target's right axis is tilted, so a level one here shows that the roll
            // was dropped and not copied.
            EXPECT_NEAR(own->get_right().y, 0, 1e-5f) << "upright: its right axis stays level";
        }
        KeltoEngine::Object::Destroy(target);
        KeltoEngine::Object::Destroy(object);
        // One more frame runs after the two Destroy calls, before the next case creates objects
        // with the same names.
        Frame(kFrame, {});
    }
}

TEST_F(StateSceneTest, AFollowerWithoutATargetStaysAndRaisesEachFrame)
{
    // A position away from the origin, so that a follower that jumped to zero without a target
    // would be noticed.
    Ref<KeltoEngine::GameObject> object = NewObject("Follower", Vector3(1, 2, 3), {});
    Ref<TargetFollower> follower = object->AddComponent<TargetFollower>();
    follower->followRotation = true;
    Frame(kFrame, {});
    // Two rounds show that the first error does not switch the follower off: the log must hold one
    // exception for each.
    for (int frame = 0; frame < 2; ++frame)
    {
        // The exception does not come back through SendMessage. It ends up in the log, which is
        // why the test counts log lines and does not catch anything.
        object->SendMessage("LateUpdate"_s, KeltoEngine::SendMessageOptions::DontRequireReceiver);
        EXPECT_TRUE(Near(object->get_transform()->get_position(), Vector3(1, 2, 3)));
    }
    EXPECT_EQ(Log().Count("Unhandled Exception: System.NullReferenceException"), 2) << Log().Text();
}
