// The aim recoil: the box kicks stay in, the climb and sway of a burst,
// the recovery to zero after the hold time, and how the box follows the
// figures. Draws come from a seeded generator whose ranges are recorded.
#include "Game/Effects/Enemies/Tests/EnemyEffectsTestFixture.h"

#include "Game/Effects/AimRecoil.h"

#include <cmath>

namespace EnemyEffectsTest
{
namespace
{
using Game::AimRecoil;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;
using Range = std::pair<float, float>;

class AimRecoilTest : public EnemyEffectsTest
{
protected:
    // A recoil component on its own object, configured (hold time boxed as
    // the weapon table gives it).
    Ref<AimRecoil> NewRecoil(bool wide, float hold, float kick, float jitter, float recovery)
    {
        Ref<KeltoEngine::GameObject> object = NewObject("Player", KeltoEngine::Vector3(0, 0, 0), {});
        Ref<AimRecoil> recoil = object->AddComponent<AimRecoil>();
        recoil->Configure(wide, false, BoxValue(hold), kick, jitter, 40, 30, recovery);
        TakeDrawRanges();
        return recoil;
    }
    // One frame in which the component's Update runs.
    void Tick(const Ref<AimRecoil>& recoil, float dt) { Frame(dt, {recoil->get_gameObject()}); }
    static bool Has(const std::vector<Range>& ranges, Range wanted)
    {
        for (const Range& r : ranges)
            if (std::fabs(r.first - wanted.first) < 1e-5f && std::fabs(r.second - wanted.second) < 1e-5f)
                return true;
        return false;
    }
};

TEST_F(AimRecoilTest, SeededBurstsStayInTheBoxAndRecoverToZeroAtTheirSpeed)
{
    // kick 1.5 (k 3), jitter 2 (j 2): the box is +-5, its edge jitter 1.
    Ref<AimRecoil> recoil = NewRecoil(false, 0.1f, 1.5f, 2, 3);
    ASSERT_EQ(recoil->box, Rect(-5, -5, 5, 5));
    float largest = 0;
    int shots = 0;
    for (int burst = 0; shots < 1000; ++burst)
    {
        // Bursts of 1 to 20 shots a frame apart, then a pause of 0 to 0.3 s.
        const int length = 1 + (burst * 7) % 20;
        for (int i = 0; i < length && shots < 1000; ++i, ++shots)
        {
            const Vector2 kicked = recoil->Kick();
            ASSERT_EQ(kicked.x, recoil->offset.get_x());
            ASSERT_EQ(kicked.y, recoil->offset.get_y());
            ASSERT_LE(std::fabs(kicked.x), 6.0f) << "shot " << shots;
            ASSERT_LE(std::fabs(kicked.y), 6.0f) << "shot " << shots;
            largest = std::fmax(largest, std::fmax(std::fabs(kicked.x), std::fabs(kicked.y)));
            Tick(recoil, kStep);
        }
        for (int pause = 0; pause < (burst * 3) % 19; ++pause)
            Tick(recoil, kStep);
    }
    EXPECT_GT(largest, 5.0f) << "the bursts reach the box's edge";

    // The hold runs out, then each frame moves each axis 3 x dt toward 0.
    Tick(recoil, 0.2f);
    ASSERT_EQ(recoil->holdTimer, 0.0f);
    EXPECT_EQ(recoil->shotCount, 0);
    float x = recoil->offset.get_x(), y = recoil->offset.get_y();
    const float step = 3 * 0.05f;
    const float farthest = std::fmax(std::fabs(x), std::fabs(y));
    int frames = 0;
    while (recoil->active && frames < 100)
    {
        Tick(recoil, 0.05f);
        ++frames;
        const float nx = recoil->offset.get_x(), ny = recoil->offset.get_y();
        EXPECT_NEAR(std::fabs(nx), std::fmax(std::fabs(x) - step, 0.0f), 1e-5f) << frames;
        EXPECT_NEAR(std::fabs(ny), std::fmax(std::fabs(y) - step, 0.0f), 1e-5f) << frames;
        x = nx;
        y = ny;
    }
    EXPECT_FALSE(recoil->active);
    EXPECT_NEAR(frames, std::ceil(farthest / step), 1) << "idle once both axes are 0";
    EXPECT_EQ(recoil->offset.get_x(), 0.0f);
    EXPECT_EQ(recoil->offset.get_y(), 0.0f);
}

TEST_F(AimRecoilTest, TheDrawsFollowTheBurst)
{
    // k = 2, j = 1 in a wide box of +-9: a shot's own draws, then those of
    // the edge it may reach (a fifth of the box either way).
    const float k = 2, j = 1;
    const Range edge(-9.0f / 5, 9.0f / 5);
    const struct
    {
        const char* name;
        float hold;
        int shots;
        // Draws of the last shot, in order (the circle term is not a range).
        std::vector<Range> lastShot;
    } kCases[] = {
        {"the first shot of a burst: jitter only", 0.5f, 1, {{-j, j}, {-j, 0}}},
        {"a burst shot climbs by at least the kick factor", 0.5f, 2, {{2, 2 + k}, {-j, j}, {-j, 0}}},
        {"the sixth shot sways in [-4k, 6k]", 0.5f, 6, {{2, 2 + k}, {-j, j}, {-4 * k, 6 * k}, {-k, k}, {-j, 0}}},
        {"hold 0: no climb, still the sixth-shot sway", 0.0f, 6, {{-j, j}, {-4 * k, 6 * k}, {-k, k}, {-j, 0}}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Ref<AimRecoil> recoil = NewRecoil(true, c.hold, 1, 1, 0.001f);
        ASSERT_EQ(recoil->box, Rect(-9, -9, 9, 9));
        std::vector<Range> draws;
        for (int shot = 1; shot <= c.shots; ++shot)
        {
            if (shot == c.shots)
                recoil->driftDirection = 1; // the sixth shot resets it first
            TakeDrawRanges();
            const Vector2 before(recoil->offset.get_x(), recoil->offset.get_y());
            const Vector2 after = recoil->Kick();
            draws = TakeDrawRanges();
            if (c.hold > 0 && shot == 2)
            {
                EXPECT_LE(after.y, before.y - 2) << "the climb";
            }
            Tick(recoil, kStep);
        }
        ASSERT_GE(draws.size(), c.lastShot.size());
        EXPECT_EQ(std::vector<Range>(draws.begin(), draws.begin() + c.lastShot.size()), c.lastShot);
        for (size_t i = c.lastShot.size(); i < draws.size(); ++i)
            EXPECT_TRUE(Has({draws[i]}, edge)) << draws[i].first << " " << draws[i].second;
        EXPECT_EQ(recoil->shotCount, c.shots);
    }
}

TEST_F(AimRecoilTest, TheBoxFollowsTheFigures)
{
    const struct
    {
        const char* name;
        bool wide;
        float kick, jitter;
        Rect box;
    } kCases[] = {
        {"kick 1, jitter 1", false, 1, 1, Rect(-3, -3, 3, 3)},
        {"wide", true, 1, 1, Rect(-9, -9, 9, 9)},
        {"kick only", false, 2.5f, 0, Rect(-5, -5, 5, 5)},
        {"nothing", false, 0, 0, Rect(0, 0, 0, 0)},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Ref<AimRecoil> recoil = NewRecoil(c.wide, 1, c.kick, c.jitter, 3);
        EXPECT_EQ(recoil->box, c.box);
        EXPECT_EQ(recoil->kickScaled, c.kick * 2);
        EXPECT_EQ(recoil->jitterScaled, c.jitter);
        // The wide flag counts only from the next jitter.
        recoil->SetWideBox(!c.wide);
        EXPECT_EQ(recoil->box, c.box);
        recoil->SetJitter(c.jitter);
        const float widened = c.wide ? 1.0f / 3 : 3.0f;
        EXPECT_FLOAT_EQ(recoil->box.get_x(), c.box.get_x() * widened);
        EXPECT_FLOAT_EQ(recoil->box.get_y(), c.box.get_y() * widened);
        EXPECT_FLOAT_EQ(recoil->box.get_width(), c.box.get_width() * widened);
        EXPECT_FLOAT_EQ(recoil->box.get_height(), c.box.get_height() * widened);
    }

    // Kick and jitter 0: every kick is (0, 0), in a burst too.
    Ref<AimRecoil> still = NewRecoil(false, 1, 0, 0, 3);
    for (int shot = 0; shot < 8; ++shot)
    {
        const Vector2 kicked = still->Kick();
        EXPECT_EQ(kicked.x, 0.0f) << shot;
        EXPECT_EQ(kicked.y, 0.0f) << shot;
        Tick(still, kStep);
    }

    // Before any configuration the box is +-100; a point outside comes back
    // to its edge within a fifth of it.
    Ref<AimRecoil> fresh = NewObject("Fresh", KeltoEngine::Vector3(0, 0, 0), {})->AddComponent<AimRecoil>();
    EXPECT_EQ(fresh->box, Rect(-100, -100, 100, 100));
    EXPECT_EQ(fresh->recoverySpeed, 3.0f);
    TakeDrawRanges();
    const Vector2 clamped = fresh->ClampToBox(fresh->box, Vector2(150, -150));
    EXPECT_EQ(TakeDrawRanges(), (std::vector<Range>{{-20, 20}, {-20, 20}}));
    EXPECT_NEAR(clamped.x, 100, 20);
    EXPECT_NEAR(clamped.y, -100, 20);
    const Vector2 inside = fresh->ClampToBox(fresh->box, Vector2(-50, -50));
    EXPECT_EQ(inside.x, -50);
    EXPECT_EQ(inside.y, -50);
    EXPECT_TRUE(TakeDrawRanges().empty());
}
} // namespace
} // namespace EnemyEffectsTest
