#include "Game/Tweening/Tweener.h"

#include "Game/Core/NotBuilt.h"

namespace Game
{
void Tweener::DrawCurve(Ref<Array<KeltoEngine::Vector3>>, KeltoEngine::Color) { NotBuilt("Tweener::DrawCurve"); }
} // namespace Game
