#pragma once
// Game.PathSpline: the uniform Catmull-Rom curve a path move follows. Its
// control points and evaluation arrive with the path tweens; until then
// only the tween's field refers to it.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
class PathSpline : public System::Object
{
    KELTO_MANAGED_CLASS(PathSpline, System::Object)
};
} // namespace Game
