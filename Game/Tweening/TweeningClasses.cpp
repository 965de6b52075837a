/*
 * Registers the five tweening classes by calling each one's GetClass(); a further class needs its
 * own line here.
 */
#include "Game/Tweening/TweeningClasses.h"

#include "Game/Tweening/PathSpline.h"
#include "Game/Tweening/TweenDefaults.h"
#include "Game/Tweening/Tweener.h"

namespace Game
{
void RegisterTweeningClasses()
{
    Tweener::GetClass();
    EaseFunction::GetClass();
    ApplyStep::GetClass();
    TweenDefaults::GetClass();
    PathSpline::GetClass();
}
} // namespace Game
