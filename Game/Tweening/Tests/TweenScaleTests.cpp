// Scale tweens: where each mode ends, a Transform read at the call, the
// main key over the axes, ScaleFrom's jump, speed, and the exact end.
#include "Game/Tweening/Tests/TweeningTestFixture.h"

#include "ScriptingApi/Core/Transform.h"

using namespace TweeningTest;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

namespace
{
using TweenScaleTest = TweenTest;

// The local scale, which is what these tweens write.
Vector3 ScaleOf(const Ref<GameObject>& object) { return object->get_transform()->get_localScale(); }
} // namespace

TEST_F(TweenScaleTest, ScalesEndWhereTheirTablesSay)
{
    const struct
    {
        const char* name;
        Vector3 start;
        void (*launch)(const Ref<GameObject>&);
        // An axis left out keeps its start: a multiply treats it as a factor of 1 and an offset as
        // 0. So y 3 on (1, 0.5, 1) ends at (1, 1.5, 1), and x 1 added to (1, 1, 1) at (2, 1, 1).
        Vector3 end;
    } cases[] = {
        {"multiply", {1, 0.5f, 1}, [](const Ref<GameObject>& o) { Tweener::ScaleMultiply(o, Vector3(2, 2, 2), 0.5f); },
         {2, 1, 2}},
        {"multiply y alone", {1, 0.5f, 1},
         [](const Ref<GameObject>& o) { Tweener::ScaleMultiply(o, Tweener::Hash("y"_s, 3, "duration"_s, 0.5f)); },
         {1, 1.5f, 1}},
        {"offset x alone", {1, 1, 1},
         [](const Ref<GameObject>& o) { Tweener::ScaleOffset(o, Tweener::Hash("x"_s, 1, "duration"_s, 0.5f)); },
         {2, 1, 1}},
        {"offset", {1, 1, 1}, [](const Ref<GameObject>& o) { Tweener::ScaleOffset(o, Vector3(1, 2, 3), 0.5f); },
         {2, 3, 4}},
        {"to", {1, 1, 1}, [](const Ref<GameObject>& o) { Tweener::ScaleTo(o, Vector3(3, 2, 1), 0.5f); }, {3, 2, 1}},
        {"scale over x", {1, 1, 1},
         [](const Ref<GameObject>& o) {
             // An end of 9 in x would mean that the axis key had been read over the main one.
             Tweener::ScaleTo(o, Tweener::Hash("scale"_s, Vector3(2, 2, 2), "x"_s, 9, "duration"_s, 0.5f));
         },
         {2, 2, 2}},
        {"to z alone", {1, 1, 1},
         [](const Ref<GameObject>& o) { Tweener::ScaleTo(o, Tweener::Hash("z"_s, 4, "duration"_s, 0.5f)); },
         {1, 1, 4}},
        {"from comes back", {1, 2, 1}, [](const Ref<GameObject>& o) { Tweener::ScaleFrom(o, Vector3(5, 5, 5), 0.5f); },
         {1, 2, 1}},
    };
    for (const auto& c : cases)
    {
        Ref<GameObject> object = NewObject("Scaled");
        object->get_transform()->set_localScale(c.start);
        c.launch(object);
        RunOut(object);
        // The default curve stops short of 1; the end is written exactly.
        EXPECT_EQ(ScaleOf(object).x, c.end.x) << c.name;
        EXPECT_EQ(ScaleOf(object).y, c.end.y) << c.name;
        EXPECT_EQ(ScaleOf(object).z, c.end.z) << c.name;
        KeltoEngine::Object::DestroyImmediate(object);
    }
}

TEST_F(TweenScaleTest, ATransformIsReadAtTheCall)
{
    Ref<GameObject> model = NewObject("Model");
    model->get_transform()->set_position(Vector3(4, 0, 0));
    model->get_transform()->set_eulerAngles(Vector3(0, 90, 0));
    model->get_transform()->set_localScale(Vector3(3, 3, 3));
    Ref<GameObject> object = NewObject("Scaled");
    // The delay keeps the tween waiting, so the values in the table can only come from the call.
    // Changing the model to 7 afterwards must not reach the end scale of 3.
    Tweener::ScaleTo(object, Tweener::Hash("scale"_s, model->get_transform(), "duration"_s, 0.5f, "delay"_s, 0.5f));
    Ref<Hashtable> table = TweensOn(object)[0]->args;
    // The transform leaves its position and rotation in the table as well, although a scale tween
    // ends on the scale.
    EXPECT_TRUE(Near(VectorAt(table, "scale"), Vector3(3, 3, 3)));
    EXPECT_TRUE(Near(VectorAt(table, "position"), Vector3(4, 0, 0)));
    EXPECT_TRUE(Near(VectorAt(table, "rotation"), Vector3(0, 90, 0), 1e-3f));
    model->get_transform()->set_localScale(Vector3(7, 7, 7));
    RunOut(object);
    EXPECT_EQ(ScaleOf(object), Vector3(3, 3, 3));
}

TEST_F(TweenScaleTest, ScaleFromJumpsAtTheCallAndHoldsThroughTheDelay)
{
    Ref<GameObject> object = NewObject("Scaled");
    Tweener::ScaleFrom(object, Tweener::Hash("x"_s, 4, "delay"_s, 1, "duration"_s, 0.5f));
    // The jump happens without a frame, and the axes not named stay at 1.
    EXPECT_EQ(ScaleOf(object), Vector3(4, 1, 1));
    // The former scale is stored as a whole vector even though x alone was given, and the tween
    // ends on it.
    EXPECT_TRUE(Near(VectorAt(TweensOn(object)[0]->args, "scale"), Vector3(1, 1, 1)));
    // 0.875 seconds, just short of the delay, so the object still has to show the scale it jumped
    // to.
    Frames(7, 0.125);
    EXPECT_EQ(ScaleOf(object), Vector3(4, 1, 1)) << "during the delay";
    RunOut(object);
    EXPECT_EQ(ScaleOf(object), Vector3(1, 1, 1));
}

TEST_F(TweenScaleTest, ASpeedSetsTheDurationFromTheDistance)
{
    Ref<GameObject> object = NewObject("Scaled");
    Tweener::ScaleTo(object, Tweener::Hash("scale"_s, Vector3(1, 1, 5), "speed"_s, 2, "duration"_s, 9,
                                           "easing"_s, "linear"_s));
    Frame(0.125);
    // The scales lie 4 apart, and at speed 2 that takes 2 seconds; the 9 is not used.
    EXPECT_FLOAT_EQ(TweensOn(object)[0]->duration, 2.0f);
    // The first frame's step applied 0, so these eight make exactly one second of the two: 1 + 4 /
    // 2 = 3 along z.
    Frames(8, 0.125);
    EXPECT_TRUE(Near(ScaleOf(object), Vector3(1, 1, 3))) << "half way after a second";
}
