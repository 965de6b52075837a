// The floating number displays: digits built from a prefab or sent to
// existing digit objects, facing the camera, rising by game time and gone
// after their lifetime.
#include "Game/SceneUtilities/Behaviours/Tests/SceneBehavioursTestFixture.h"

#include "Game/SceneUtilities/Behaviours/FloatingCounter.h"
#include "Game/SceneUtilities/Behaviours/FloatingNumber.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/GcAllocator.h"

namespace FloatingTestClasses
{
using namespace Aotrun;

// A digit object's script: keeps the digit it was told (-1: none).
class DigitProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(DigitProbe, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, int32_t, shown);

    // Starts at -1 because 0 is a real digit: a probe still at -1 was never told anything.
    void ctor() { shown = -1; }

    // No test calls this directly, so a changed shown proves that the display under test delivered
    // the digit.
    KELTO_METHOD(public, void, SetDigit, (int32_t digit));
};

void DigitProbe::SetDigit(int32_t digit) { shown = digit; }
} // namespace FloatingTestClasses

KELTO_REGISTER_CLASS(FloatingTestClasses::DigitProbe, "Assembly-CSharp", "FloatingTestClasses", "DigitProbe") {}

namespace SceneBehavioursTest
{
namespace
{
using FloatingTestClasses::DigitProbe;
using Game::FloatingCounter;
using Game::FloatingNumber;
using KeltoEngine::GameObject;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;

// The camera sits at z -10 and the displays at the origin, so a display that faces the camera with
// its back has forward (0, 0, 1). That is the value the tests compare with.
class FloatingTest : public SceneBehavioursTest
{
protected:
    void SetUp() override
    {
        SceneBehavioursTest::SetUp();
        NewMainCamera(Vector3(0, 0, -10), Vector3(0, 0, 0));
        // Kept 50 below the displays and not parented to them, so Digits never lists the prefab
        // itself, only the clones made under a popup.
        prefab = NewObject("DigitPrefab", Vector3(0, -50, 0), {});
        prefab->AddComponent<DigitProbe>();
    }
    // "<name> x<local x> d<digit>" of each child, in child order.
    static std::string Digits(const Ref<Transform>& parent)
    {
        // Needs a DigitProbe on each child, as the component is read without a check. A parent
        // without children gives an empty text.
        std::string text;
        for (int32_t i = 0; i < parent->get_childCount(); ++i)
        {
            Ref<Transform> child = parent->GetChild(i);
            // The expected entries stay far below 96 characters, and snprintf would cut a longer
            // one short instead of writing past the buffer.
            char entry[96];
            std::snprintf(entry, sizeof(entry), "%s%s x%.2f d%d", i ? ", " : "", child->get_name()->ToUtf8().c_str(),
                          double(child->get_localPosition().x), child->GetComponent<DigitProbe>()->shown);
            text += entry;
        }
        return text;
    }
    Ref<GameObject> prefab;
};

// Each case builds a fresh popup, runs the one frame that starts it and reads the children back as
// text. Digits stand 0.08 apart on local x from the leftmost, so the fourth digit of 1234 is at 3
// x 0.08 = 0.24.
TEST_F(FloatingTest, NumberBuildsOneDigitObjectPerDecimalDigit)
{
    const struct
    {
        int32_t number; // 777: left at its default
        std::string digits;
        std::string raised; // the log's exception of the start message
    } kCases[] = {
        {0, "Digit00 x0.00 d0", ""},
        {1234, "Digit00 x0.00 d1, Digit01 x0.08 d2, Digit02 x0.16 d3, Digit03 x0.24 d4", ""},
        {777, "Digit00 x0.00 d7, Digit01 x0.08 d7, Digit02 x0.16 d7", ""},
        // The sign is no digit: the first clone is made, nothing after it.
        {-5, "DigitPrefab(Clone) x0.00 d-1", "System.FormatException"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.number);
        Ref<GameObject> popup = NewObject("Popup", Vector3(0, 0, 0), {});
        Ref<FloatingNumber> number = popup->AddComponent<FloatingNumber>();
        // The default is checked before any SetNumber, so the 777 case covers a popup whose number
        // was never set.
        EXPECT_EQ(number->number, 777);
        if (c.number != 777)
            number->SetNumber(c.number);
        number->digitPrefab = prefab;
        // The log is not emptied between cases, so only the growth of the count tells whether this
        // case raised.
        const int before = Log().Count("Exception");
        Frame(kFrame, {});
        // For -5 the clone still has the name cloning gave it and a probe at -1: the exception
        // came after the clone was made but before it was renamed or told a digit.
        EXPECT_EQ(Digits(popup->get_transform()), c.digits);
        if (c.raised.empty())
        {
            EXPECT_EQ(Log().Count("Exception"), before);
            // Faces the camera: its forward points away from it.
            EXPECT_EQ(Show(popup->get_transform()->get_forward()), "(0.00, 0.00, 1.00)");
        }
        else
        {
            // Contains searches the whole log. The match belongs to this case because the earlier
            // ones have each shown that they added no exception.
            EXPECT_TRUE(Log().Contains(c.raised));
            EXPECT_EQ(Show(popup->get_transform()->get_eulerAngles()), "(0.00, 0.00, 0.00)"); // not turned
        }
        // Removed at once, together with its digit clones, so the next case starts without them.
        KeltoEngine::Object::DestroyImmediate(popup);
    }
    EXPECT_EQ(prefab->GetComponent<DigitProbe>()->shown, -1); // the prefab itself is left alone
}

TEST_F(FloatingTest, NumberRisesByGameTimeAndGoesAfterItsLifetime)
{
    Ref<GameObject> popup = NewObject("Popup", Vector3(0, 0, 0), {});
    Ref<FloatingNumber> number = popup->AddComponent<FloatingNumber>();
    number->digitPrefab = prefab;
    // Half a second is 25 frames of 0.02 s, enough to measure three rises before the popup goes.
    number->lifetime = 0.5f;
    Frame(kFrame, {}); // started
    // Each frame rises by riseSpeed x the total game time, not x the frame's.
    float expected = popup->get_transform()->get_position().y;
    std::vector<float> rises;
    for (int i = 0; i < 3; ++i)
    {
        const float before = popup->get_transform()->get_position().y;
        Frame(kFrame, {popup});
        // Accumulated from the clock instead of from the last measured position, so an error in
        // one frame would also show in the following ones.
        expected += 0.01f * KeltoEngine::Time::get_time();
        EXPECT_NEAR(popup->get_transform()->get_position().y, expected, 1e-5f);
        rises.push_back(popup->get_transform()->get_position().y - before);
    }
    // Two frames of 0.02 s lie between the first and third rise, so they differ by 0.01 x 0.04 =
    // 0.0004, well over the margin of 0.0001. A rise scaled by the frame's own time would be equal
    // in all three.
    EXPECT_GT(rises[2], rises[0] + 1e-4f); // the rise grows with the game time
    // Four frames have already run: the starting one and the three measured. The limit of 40 ends
    // the loop if the popup never goes, and the check after it then fails.
    int frames = 4;
    for (; frames < 40 && popup; ++frames)
        Frame(kFrame, {popup});
    EXPECT_FALSE(popup);
    // frames now holds the total number run, which may be off the ideal 25 by two either way.
    EXPECT_NEAR(frames * kFrame, 0.5f, 2 * kFrame);

    // A negative number still goes after its lifetime.
    Ref<GameObject> broken = NewObject("Broken", Vector3(0, 0, 0), {});
    Ref<FloatingNumber> bad = broken->AddComponent<FloatingNumber>();
    bad->digitPrefab = prefab;
    // 0.1 s is 5 frames, so the loop's 10 leave room. The popup must go although its start message
    // raised.
    bad->lifetime = 0.1f;
    bad->SetNumber(-42);
    for (int i = 0; i < 10 && broken; ++i)
        Frame(kFrame, {broken});
    EXPECT_FALSE(broken);
}

// The value is held to three places: 5000 and 1000 both become 999. Smaller numbers send their
// leading zeros too, so 42 arrives as 0, 4, 2 and no digit object is left at -1.
TEST_F(FloatingTest, CounterSendsHundredsTensAndOnesToItsDigitObjects)
{
    const struct
    {
        int32_t set; // through SetNumber; 777: the default
        int32_t stored;
        std::string shown;
    } kCases[] = {{5000, 999, "9 9 9"}, {1000, 999, "9 9 9"}, {42, 42, "0 4 2"}, {777, 777, "7 7 7"}, {7, 7, "0 0 7"}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.set);
        Ref<GameObject> counterObject = NewObject("Counter", Vector3(0, 0, 0), {});
        Aotrun::GcVector<Ref<DigitProbe>> digits;
        // Children are attached in the order hundreds, tens, ones, and digits keeps that order, so
        // digits[0] is compared with the hundreds place.
        for (const char* name : {"Hundreds", "Tens", "Ones"})
        {
            Ref<GameObject> digit = NewObject(name, Vector3(0, 0, 0), {});
            digit->get_transform()->set_parent(counterObject->get_transform());
            digits.push_back(digit->AddComponent<DigitProbe>());
        }
        Ref<FloatingCounter> counter = counterObject->AddComponent<FloatingCounter>();
        if (c.set != 777)
            counter->SetNumber(c.set);
        // Checked before any frame runs, which shows that the limit is applied by SetNumber itself
        // and not when the counter starts.
        EXPECT_EQ(counter->number, c.stored);
        Frame(kFrame, {});
        EXPECT_EQ(std::to_string(digits[0]->shown) + " " + std::to_string(digits[1]->shown) + " " +
                      std::to_string(digits[2]->shown),
                  c.shown);
        EXPECT_EQ(Show(counterObject->get_transform()->get_forward()), "(0.00, 0.00, 1.00)");
        // Takes the three digit objects along, as they are children of the counter.
        KeltoEngine::Object::DestroyImmediate(counterObject);
    }
}

// With 345 the 3 and the 4 reach their objects, then the 5 finds no third child and raises. The
// digits already sent stay, the turn to the camera is lost, and the lifetime still runs out.
TEST_F(FloatingTest, CounterWithTwoDigitObjectsSendsWhatItCanAndStillGoes)
{
    Ref<GameObject> counterObject = NewObject("Counter", Vector3(0, 0, 0), {});
    Aotrun::GcVector<Ref<DigitProbe>> digits;
    for (const char* name : {"Hundreds", "Tens"})
    {
        Ref<GameObject> digit = NewObject(name, Vector3(0, 0, 0), {});
        digit->get_transform()->set_parent(counterObject->get_transform());
        digits.push_back(digit->AddComponent<DigitProbe>());
    }
    Ref<FloatingCounter> counter = counterObject->AddComponent<FloatingCounter>();
    counter->SetNumber(345);
    counter->lifetime = 0.1f;
    Frame(kFrame, {});
    EXPECT_EQ(digits[0]->shown, 3);
    EXPECT_EQ(digits[1]->shown, 4);
    EXPECT_TRUE(Log().Contains("System.IndexOutOfRangeException"));
    EXPECT_EQ(Show(counterObject->get_transform()->get_eulerAngles()), "(0.00, 0.00, 0.00)"); // not turned
    // The lifetime of 0.1 s is 5 frames; 10 is only the limit that keeps a counter which never
    // goes from looping forever.
    for (int i = 0; i < 10 && counterObject; ++i)
        Frame(kFrame, {counterObject});
    EXPECT_FALSE(counterObject);
}
} // namespace
} // namespace SceneBehavioursTest
