// PlayerController's aim-pad edge point: where the line from the pad's
// centre to a finger outside it crosses the pad's border, so that a finger
// that leaves the pad still steers. (0, 0) means no point.
#include "Game/Battle/Player/PlayerController.h"

#include "Game/Core/DevelopmentLog.h"

#include <cmath>

namespace Game
{
using KeltoEngine::Rect;
using KeltoEngine::Vector2;

// Named, not anonymous: jumbo batches share one anonymous namespace.
namespace PlayerEdgeAim
{
// Results are moved this far into the pad.
constexpr float kInset = 0.1f;

bool Found(Vector2 point) { return point != Vector2(0, 0); }

// Builds its text only in development builds: this runs every frame a
// finger is outside the pad.
void LogPoint(const char* label, Vector2 point)
{
    if (KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::Log(System::String::New(label) + point.x + ", "_s + point.y);
}
} // namespace PlayerEdgeAim

Vector2 PlayerController::IntersectSegments(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                            float y4)
{
    const float first = std::fabs(x2 - x1) + std::fabs(y2 - y1);
    const float second = std::fabs(x4 - x3) + std::fabs(y4 - y3);
    if (first + second == 0)
    {
        LogInDevelopment("PlayerController: both segments have no length"_s);
        return Vector2(0, 0);
    }
    if (first == 0 || second == 0)
    {
        LogInDevelopment(first == 0 ? "PlayerController: the first segment has no length"_s
                                    : "PlayerController: the second segment has no length"_s);
        return Vector2(0, 0);
    }
    const float d = (y2 - y1) * (x3 - x4) - (x2 - x1) * (y3 - y4);
    if (d == 0)
    {
        LogInDevelopment("PlayerController: the segments are parallel"_s);
        return Vector2(0, 0);
    }
    const float x = ((x2 - x1) * (x3 - x4) * (y3 - y1) - x3 * (x2 - x1) * (y3 - y4) + x1 * (y2 - y1) * (x3 - x4)) / d;
    const float y = ((y2 - y1) * (y3 - y4) * (x3 - x1) - y3 * (y2 - y1) * (x3 - x4) + y1 * (x2 - x1) * (y3 - y4)) / -d;
    if ((x - x1) * (x - x2) > 0 || (x - x3) * (x - x4) > 0 || (y - y1) * (y - y2) > 0 || (y - y3) * (y - y4) > 0)
    {
        LogInDevelopment("PlayerController: the crossing lies outside the segments"_s);
        return Vector2(0, 0);
    }
    PlayerEdgeAim::LogPoint("PlayerController: segments cross at ", Vector2(x, y));
    return Vector2(x, y);
}

Vector2 PlayerController::EdgeAimPoint(Rect area, Vector2 point)
{
    const float left = area.get_xMin(), right = area.get_xMax(), bottom = area.get_yMin(), top = area.get_yMax();
    const Vector2 c((left + right) / 2, (bottom + top) / 2);
    Vector2 q = IntersectSegments(left, top, right, top, c.x, c.y, point.x, point.y);
    PlayerEdgeAim::LogPoint("PlayerController: top edge ", q);
    if (PlayerEdgeAim::Found(q))
        return Vector2(q.x, q.y - PlayerEdgeAim::kInset);
    q = IntersectSegments(right, bottom, right, top, c.x, c.y, point.x, point.y);
    PlayerEdgeAim::LogPoint("PlayerController: right edge ", q);
    if (PlayerEdgeAim::Found(q))
        return Vector2(q.x - PlayerEdgeAim::kInset, q.y);
    if (edgeAimAllSides)
    {
        q = IntersectSegments(left, bottom, right, bottom, c.x, c.y, point.x, point.y);
        PlayerEdgeAim::LogPoint("PlayerController: bottom edge ", q);
        if (PlayerEdgeAim::Found(q))
            return Vector2(q.x, q.y + PlayerEdgeAim::kInset);
        q = IntersectSegments(left, bottom, left, top, c.x, c.y, point.x, point.y);
        PlayerEdgeAim::LogPoint("PlayerController: left edge ", q);
        if (PlayerEdgeAim::Found(q))
            return Vector2(q.x + PlayerEdgeAim::kInset, q.y);
    }
    return Vector2(0, 0);
}
} // namespace Game
