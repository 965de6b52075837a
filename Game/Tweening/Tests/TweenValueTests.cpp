// Value tweens: the mode each `from` type picks, what the receiver gets
// frame by frame, the exact end, speed, the default curve, and the tables
// that launch nothing or report nothing.
#include "Game/Tweening/Tests/TweeningTestFixture.h"

#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <functional>

using namespace TweeningTest;
using KeltoEngine::Color;
using KeltoEngine::GameObject;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;

namespace
{
using TweenValueTest = TweenTest;
using Values = Aotrun::GcVector<Ref<System::Object>>;

// Launches value tweens at a probe object and inspects the boxed values its callback received.
// Each case builds a table and names the mode or the logged error to expect; the loop launches it,
// runs frames to the end and hands the collected values to the case's check. Values and trace are
// taken out after each launched case, so one case's reports do not reach the next. An empty list
// does not count as being of a type, so a tween that reported nothing fails the type check.
template<class T>
bool AllOfType(const Values& values)
{
    for (const Ref<System::Object>& value : values)
        if (!value || value->GetRtClass() != ClassOf<T>())
            return false;
    return !values.empty();
}

// T has to be the type the value was boxed as, which is why most checks ask AllOfType first.
template<class T>
T At(const Values& values, size_t index)
{
    return Unbox<T>(values.at(index).Get());
}

// Component by component, exactly.
void ExpectExactly(Vector2 value, Vector2 expected)
{
    EXPECT_EQ(value.x, expected.x);
    EXPECT_EQ(value.y, expected.y);
}
void ExpectExactly(Vector3 value, Vector3 expected)
{
    EXPECT_EQ(value.x, expected.x);
    EXPECT_EQ(value.y, expected.y);
    EXPECT_EQ(value.z, expected.z);
}
} // namespace

TEST_F(TweenValueTest, ValueTweensReportWhatTheirTablesAsk)
{
    struct Case
    {
        const char* name;
        // A function, so each table is built when its case runs and not with the list.
        std::function<Ref<Hashtable>()> table;
        const char* mode;  // null: nothing launched
        const char* error; // a fragment of the error logged at the call, or null
        // Compared after the first frame, because a speed replaces the duration when the tween
        // starts.
        float duration;    // after the start
        std::function<void(const Values&)> check;
    };
    const Case cases[] = {
        {"integers report floats", [] { return Tweener::Hash("from"_s, 0, "to"_s, 10, "updatecallback"_s, "OnValue"_s); },
         "float", nullptr, 1.0f,
         [](const Values& v) {
             // An assertion that fails inside a check leaves just this function; the loop still
             // cleans up and goes on to the next case.
             ASSERT_TRUE(AllOfType<float>(v));
             // Steps at progress 0, 0.25, 0.5 and 0.75, then the finish.
             ASSERT_EQ(v.size(), 5u);
             EXPECT_EQ(At<float>(v, 0), 0.0f);
             EXPECT_EQ(At<float>(v, 2), 5.0f);
             EXPECT_EQ(At<float>(v, 4), 10.0f);
         }},
        {"a Vector2 at a speed", [] {
             // The distance from (0, 0) to (3, 4) is 5, and at a speed of 5 that takes 1 second.
             // The duration of 9 must lose to it.
             return Tweener::Hash("from"_s, Vector2(0, 0), "to"_s, Vector2(3, 4), "speed"_s, 5, "duration"_s, 9,
                                  "updatecallback"_s, "OnValue"_s);
         },
         "vector2", nullptr, 1.0f,
         [](const Values& v) {
             ASSERT_TRUE(AllOfType<Vector2>(v));
             ExpectExactly(At<Vector2>(v, 2), Vector2(1.5f, 2.0f));
             ExpectExactly(At<Vector2>(v, v.size() - 1), Vector2(3, 4));
         }},
        {"the exact end under a curve that stops short", [] {
             return Tweener::Hash("from"_s, Vector3(0, 0, 0), "to"_s, Vector3(1, 2, 3), "easing"_s, "exponentialout"_s,
                                  "updatecallback"_s, "OnValue"_s);
         },
         "vector3", nullptr, 1.0f,
         [](const Values& v) {
             // At progress 0.75 the curve stands at 1 - 2^-7.5, about 0.9945, so z is near 2.983.
             // The finish has to write the target itself to arrive at exactly 3.
             ASSERT_TRUE(AllOfType<Vector3>(v));
             // The step before the finish is still short of it.
             EXPECT_LT(At<Vector3>(v, v.size() - 2).z, 3.0f);
             ExpectExactly(At<Vector3>(v, v.size() - 1), Vector3(1, 2, 3));
         }},
        {"a colour eased per channel", [] {
             return Tweener::Hash("from"_s, Color(0, 1, 0, 0), "to"_s, Color(1, 0, 0.5f, 1), "updatecallback"_s,
                                  "OnValue"_s);
         },
         "colour", nullptr, 1.0f,
         [](const Values& v) {
             // Index 2 is the step at progress 0.5. With the linear default green falls from 1 to
             // 0.5 while blue rises from 0 to 0.25, so each channel follows its own ends.
             ASSERT_TRUE(AllOfType<Color>(v));
             const Color half = At<Color>(v, 2);
             EXPECT_EQ(half.r, 0.5f);
             EXPECT_EQ(half.g, 0.5f);
             EXPECT_EQ(half.b, 0.25f);
             EXPECT_EQ(half.a, 0.5f);
         }},
        {"a rectangle", [] {
             return Tweener::Hash("from"_s, Rect(0, 0, 10, 10), "to"_s, Rect(4, 8, 2, 30), "updatecallback"_s,
                                  "OnValue"_s);
         },
         "rect", nullptr, 1.0f,
         [](const Values& v) {
             ASSERT_TRUE(AllOfType<Rect>(v));
             // Position and size are both carried half way: the width goes from 10 towards 2 and
             // stands at 6, the height from 10 towards 30 and stands at 20.
             const Rect half = At<Rect>(v, 2);
             EXPECT_EQ(half.get_x(), 2.0f);
             EXPECT_EQ(half.get_y(), 4.0f);
             EXPECT_EQ(half.get_width(), 6.0f);
             EXPECT_EQ(half.get_height(), 20.0f);
         }},
        {"capitalised keys", [] { return Tweener::Hash("From"_s, 2, "TO"_s, 4, "UpdateCallback"_s, "OnValue"_s); },
         "float", nullptr, 1.0f, [](const Values& v) { EXPECT_EQ(At<float>(v, v.size() - 1), 4.0f); }},
        {"no updatecallback", [] { return Tweener::Hash("from"_s, 0, "to"_s, 1); }, nullptr, "needs", 0, nullptr},
        {"no from", [] { return Tweener::Hash("to"_s, 1, "updatecallback"_s, "OnValue"_s); }, nullptr, "needs", 0,
         nullptr},
        {"a from of another type", [] { return Tweener::Hash("from"_s, "0"_s, "to"_s, "1"_s, "updatecallback"_s, "OnValue"_s); },
         nullptr, "must be a float", 0, nullptr},
        {"a to of another type", [] {
             // The mode comes from the type of "from", so the launch itself succeeds. The mismatch
             // comes out when the tween starts, and no value is reported.
             return Tweener::Hash("from"_s, Vector3(0, 0, 0), "to"_s, Vector2(1, 1), "updatecallback"_s, "OnValue"_s);
         },
         "vector3", nullptr, 1.0f, [](const Values& v) { EXPECT_TRUE(v.empty()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<GameObject> object = NewObject("Valued");
        AddProbe(object);
        ConsoleCapture console;
        Tweener::TweenValue(object, c.table());
        if (c.error)
        {
            EXPECT_TRUE(console.Contains(c.error)) << console.Text();
        }
        // These cases have no check, and calling an empty std::function would throw, so they must
        // leave the loop body here.
        if (!c.mode)
        {
            EXPECT_TRUE(TweensOn(object).empty());
            EXPECT_EQ(RegistryCount(), 0);
            KeltoEngine::Object::DestroyImmediate(object);
            continue;
        }
        ASSERT_EQ(TweensOn(object).size(), 1u);
        Ref<Tweener> tween = TweensOn(object)[0];
        EXPECT_EQ(tween->mode->ToUtf8(), c.mode);
        // The first frame starts the tween. Whether it is running afterwards tells a good start
        // from one that raised.
        Frame(0.25);
        if (!tween->running)
        {
            // Its start raised: the tween never runs, and stays.
            Frames(8, 0.25);
            EXPECT_EQ(TweensOn(object).size(), 1u);
        }
        else
        {
            EXPECT_FLOAT_EQ(tween->duration, c.duration);
            // The cap of 40 frames keeps a tween that does not end from hanging the test.
            for (int frame = 0; frame < 40 && !TweensOn(object).empty(); ++frame)
                Frame(0.25);
        }
        c.check(TakeValues());
        KeltoEngine::Object::DestroyImmediate(object);
        // Drops the text trace of this case, which would otherwise still be there for the next
        // reader.
        TakeTrace();
    }
}

// Value tweens have their own default curve, linear, and a named easing overrides it.
TEST_F(TweenValueTest, TheCurveIsLinearUnlessNamedAndTheFinishReportsBeforeTheCompleteMessage)
{
    Ref<GameObject> object = NewObject("Valued");
    AddProbe(object);
    Tweener::TweenValue(object, Tweener::Hash("from"_s, 0, "to"_s, 1, "duration"_s, 0.5f, "updatecallback"_s,
                                              "OnValue"_s, "completecallback"_s, "OnEnd"_s));
    Tweener::TweenValue(object, Tweener::Hash("from"_s, 0, "to"_s, 1, "easing"_s, Game::EaseKind::BounceOut,
                                              "updatecallback"_s, "OnStep"_s));
    Aotrun::GcVector<Ref<Tweener>> tweens = TweensOn(object);
    EXPECT_EQ(tweens[0]->easing, Game::EaseKind::Linear);
    EXPECT_EQ(tweens[1]->easing, Game::EaseKind::BounceOut);
    // Removed before any frame runs, so the trace below holds nothing but the first tween's
    // messages.
    KeltoEngine::Object::DestroyImmediate(tweens[1]);
    Frames(4, 0.25);
    // The steps at 0 and 0.5, then the finish's own report, then the end.
    std::vector<std::string> trace = TakeTrace();
    // With a duration of 0.5 the frames at 0.25 and 0.5 report progress 0 and 0.5. The third
    // reports the exact end and sends the complete message at the same time, 0.75; the fourth adds
    // nothing.
    EXPECT_EQ(trace, (std::vector<std::string>{"Valued.OnValue 0 t=0.25", "Valued.OnValue 0.5 t=0.5",
                                               "Valued.OnValue 1 t=0.75", "Valued.OnEnd t=0.75"}));
}
