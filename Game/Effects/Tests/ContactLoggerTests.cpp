// The contact logger: its axis lines at start, a line naming the object for
// every trigger and collision event, the touching flag, and the contact
// normals drawn as debug rays (ten times longer while a contact stays).
#include "Game/Effects/Tests/EffectsTestFixture.h"

#include "Game/Effects/ContactLogger.h"
#include "Game/Effects/EffectTexts.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Collider.h"


#include <cmath>

namespace EffectsTest
{
namespace
{
using Game::ContactLogger;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;
namespace Texts = Game::EffectTexts;

// The tail stays empty for collision events, whose line ends without the other object's name.
std::string Line(const char* name, const char* text, const std::string& tail = "")
{
    return std::string(name) + text + tail;
}

class ContactLoggerTest : public EffectsTest
{
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        probe = NewBox("probe", Vector3(0, 0, 0), Vector3(1, 1, 1));
        // The quarter turn about y makes the probe's right and forward differ from the world's
        // axes, so printing world axes would fail the start test. Up stays the same.
        probe->get_transform()->set_eulerAngles(Vector3(0, 90, 0));
        // Centred at y -1 and 1 high, the wall has its top at -0.5, where the probe's underside
        // is. The contact points lie on that plane.
        wall = NewBox("wall", Vector3(0, -1, 0), Vector3(4, 1, 4));
        logger = probe->AddComponent<ContactLogger>();
    }

    // The collision the probe gets touching the wall at the three points.
    Ref<System::Object> Touch() const { return NewCollision(probe, wall, kPoints); }

    // Used twice: to build the collision and, in the same order, as the expected starts of the
    // rays.
    const std::vector<Vector3> kPoints = {Vector3(-0.5f, -0.5f, 0), Vector3(0.5f, -0.5f, 0), Vector3(0, -0.5f, 0.5f)};
    Ref<GameObject> probe, wall;
    Ref<ContactLogger> logger;
};

TEST_F(ContactLoggerTest, StartPrintsTheThreeAxesAfterTheName)
{
    Frame(kFrame, {probe});
    Ref<KeltoEngine::Transform> own = probe->get_transform();
    EXPECT_TRUE(Log().Contains(Line("probe", Texts::kUpAxis, own->get_up().ToString()->ToUtf8())));
    EXPECT_TRUE(Log().Contains(Line("probe", Texts::kRightAxis, own->get_right().ToString()->ToUtf8())));
    EXPECT_TRUE(Log().Contains(Line("probe", Texts::kForwardAxis, own->get_forward().ToString()->ToUtf8())));
    // The axes are only printed at start; no debug line is drawn for them.
    EXPECT_TRUE(TakeLines().empty());
}

TEST_F(ContactLoggerTest, EachEventPrintsItsLineSetsTouchingAndDrawsItsRays)
{
    // Lets the start lines come out first, so that clearing the log leaves each event's output
    // alone.
    Frame(kFrame, {probe});
    Log().Clear();
    struct Case
    {
        const char* message;
        bool collision;
        std::string line;
        bool touching;
        float rayLength; // 0: no rays
    };
    // The order of the rows matters, because one logger keeps its touching flag from row to row.
    // After the trigger exit clears it, a collision stay leaves it false, while the trigger stay
    // in the last row sets it again.
    const Case cases[] = {
        {"OnTriggerEnter", false, Line("probe", Texts::kTriggerEnter, "wall"), true, 0},
        {"OnTriggerStay", false, Line("probe", Texts::kTriggerStay, "wall"), true, 0},
        {"OnCollisionEnter", true, Line("probe", Texts::kCollisionEnter), true, 1},
        {"OnTriggerExit", false, Line("probe", Texts::kTriggerExit, "wall"), false, 0},
        {"OnCollisionStay", true, Line("probe", Texts::kCollisionStay), false, 10},
        {"OnCollisionExit", true, Line("probe", Texts::kCollisionExit), false, 0},
        {"OnTriggerStay", false, Line("probe", Texts::kTriggerStay, "wall"), true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Trigger handlers take the other collider and collision handlers a collision object; both
        // are held as a plain object so that one SendMessage call serves all rows.
        Ref<System::Object> argument = c.collision ? Touch() : Ref<System::Object>(wall->GetComponent<KeltoEngine::Collider>());
        probe->SendMessage(System::String::New(c.message), argument, KeltoEngine::SendMessageOptions::RequireReceiver);
        EXPECT_EQ(Log().Count(c.line), 1) << Log().Text();
        EXPECT_EQ(bool(logger->touching), c.touching);
        const std::vector<DrawnLine> lines = TakeLines();
        // Has to stop the test on a mismatch, since the loop below uses the line's index to read
        // kPoints. Three contacts give three rays, or none where rayLength is 0.
        ASSERT_EQ(lines.size(), c.rayLength > 0 ? 3u : 0u);
        for (size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ(Show(lines[i].start), Show(kPoints[i]));
            // The wall lies below, so the normal points straight up: length 1 on enter, 10 on
            // stay.
            EXPECT_EQ(Show(lines[i].end - lines[i].start), Show(Vector3(0, c.rayLength, 0)));
            EXPECT_EQ(lines[i].r + lines[i].g + lines[i].b + lines[i].a, 4.0f) << "white";
        }
        // Without this, the second OnTriggerStay row would find its line in the log from the first
        // one as well.
        Log().Clear();
    }
}

TEST_F(ContactLoggerTest, AnExitAlsoNamesTheOtherBody)
{
    probe->SendMessage("OnCollisionExit"_s, Touch(), KeltoEngine::SendMessageOptions::RequireReceiver);
    // The exit line itself carries no name, so the wall has to appear in a separate line, printed
    // once.
    EXPECT_EQ(Log().Count(std::string(Texts::kOtherBody) + "wall"), 1) << Log().Text();
}
} // namespace
} // namespace EffectsTest
