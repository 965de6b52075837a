// The damping helpers: each call moves a value part of the way toward a
// target in proportion to the last frame's time, so the approach depends on
// the frame rate and overshoots once speed x dt passes 1.
#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/Time.h"

namespace Game
{
using KeltoEngine::Time;

float Tweener::DampFloat(float current, float target, float speed)
{
    return current + ((target - current) * speed) * Time::get_deltaTime();
}

KeltoEngine::Vector2 Tweener::DampVector2(KeltoEngine::Vector2 current, KeltoEngine::Vector2 target, float speed)
{
    return current + ((target - current) * speed) * Time::get_deltaTime();
}

KeltoEngine::Vector3 Tweener::DampVector3(KeltoEngine::Vector3 current, KeltoEngine::Vector3 target, float speed)
{
    return current + ((target - current) * speed) * Time::get_deltaTime();
}

KeltoEngine::Rect Tweener::DampRect(KeltoEngine::Rect current, KeltoEngine::Rect target, float speed)
{
    const float x = DampFloat(current.get_x(), target.get_x(), speed);
    const float y = DampFloat(current.get_y(), target.get_y(), speed);
    const float width = DampFloat(current.get_width(), target.get_width(), speed);
    const float height = DampFloat(current.get_height(), target.get_height(), speed);
    return KeltoEngine::Rect(x, y, width, height);
}
} // namespace Game
