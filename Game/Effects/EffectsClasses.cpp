#include "Game/Effects/EffectsClasses.h"

#include "Game/Effects/AimRecoil.h"
#include "Game/Effects/SpriteSheetAnimator.h"
#include "Game/Effects/TextureIndexSetter.h"

namespace Game
{
// Each class of the folder, one line: "Class::GetClass();".
void RegisterEffectsClasses()
{
    AimRecoil::GetClass();
    SpriteSheetAnimator::GetClass();
    TextureIndexSetter::GetClass();
}
} // namespace Game
