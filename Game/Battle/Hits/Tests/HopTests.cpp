// The hop to a target point on the tweening library's player loop: the arc
// of its body and the arrival, and no move without a target.
#include "Game/Battle/Hits/TweenToPoint.h"

#include "Game/Tweening/Tests/TweeningTestFixture.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace HopTests
{
using namespace Aotrun;
using namespace TweeningTest;
using Game::TweenToPoint;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

std::string Show(Vector3 v)
{
    char text[96];
    std::snprintf(text, sizeof(text), "(%.2f, %.2f, %.2f)", double(v.x) + 0.0, double(v.y) + 0.0, double(v.z) + 0.0);
    return text;
}

class HopTest : public TweenTest
{
protected:
    // A thrown object at the origin with its body as a child.
    Ref<TweenToPoint> NewThrown()
    {
        Ref<GameObject> thrown = NewObject("Thrown");
        Ref<GameObject> body = NewObject("Body");
        body->get_transform()->set_parent(thrown->get_transform());
        Ref<TweenToPoint> hop = thrown->AddComponent<TweenToPoint>();
        hop->body = body;
        return hop;
    }
    // The body's height above its object.
    static float Rise(const Ref<TweenToPoint>& hop)
    {
        return hop->body->get_transform()->get_position().y - hop->get_transform()->get_position().y;
    }
};

// Height 1, duration 2: up 1 unit in the first second, down in the second,
// the object at the target lifted by one unit at 2 s.
TEST_F(HopTest, TheBodyArcsWhileTheObjectGlidesToTheLiftedTarget)
{
    Ref<TweenToPoint> hop = NewThrown();
    EXPECT_EQ(hop->height, 3.0f);
    EXPECT_EQ(hop->duration, 3.0f);
    hop->SetTarget(Vector3(4, 0, -2));
    hop->SetHeight(1);
    hop->SetDuration(2);
    Frame(0.125); // the start message
    float highest = 0;
    for (int i = 0; i < 7; ++i)
    {
        Frame(0.125);
        highest = std::max(highest, Rise(hop));
    }
    Frame(0.125); // 1 s
    EXPECT_NEAR(Rise(hop), 1, 0.02f) << "at the top after the first second";
    EXPECT_LE(highest, 1.001f);
    const Vector3 halfway = hop->get_transform()->get_position();
    EXPECT_NEAR(halfway.x, 2, 0.2f);
    for (int i = 0; i < 8; ++i)
        Frame(0.125); // 2 s
    Frame(0.125);
    EXPECT_NEAR(Rise(hop), 0, 0.02f) << "back down";
    EXPECT_EQ(Show(hop->get_transform()->get_position()), "(4.00, 1.00, -2.00)");
}

TEST_F(HopTest, AnObjectWithoutATargetStaysPut)
{
    Ref<TweenToPoint> hop = NewThrown();
    hop->get_transform()->set_position(Vector3(1, 2, 3));
    Frames(20, 0.125);
    EXPECT_FALSE(hop->launched);
    EXPECT_TRUE(TweensOn(hop->get_gameObject()).empty());
    EXPECT_TRUE(TweensOn(hop->body).empty());
    EXPECT_EQ(Show(hop->get_transform()->get_position()), "(1.00, 2.00, 3.00)");
}
} // namespace HopTests
