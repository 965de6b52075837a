#include "Game/Effects/EffectsClasses.h"

#include "Game/Effects/AnimationAutoPlay.h"
#include "Game/Effects/AnimationControl.h"
#include "Game/Effects/ConstantRotator.h"
#include "Game/Effects/ContactLogger.h"
#include "Game/Effects/DestroyAfterAnimation.h"
#include "Game/Effects/DestroyAfterDelay.h"
#include "Game/Effects/DestroyAfterSeconds.h"
#include "Game/Effects/GunshotEffect.h"
#include "Game/Effects/MaterialAlphaFade.h"
#include "Game/Effects/ModelSwitcher.h"
#include "Game/Effects/TimeScaleToggle.h"
#include "Game/Effects/TutorialEndPrompt.h"
#include "Game/Effects/TutorialStepPrompt.h"
#include "Game/Effects/UVScroller.h"

namespace Game
{
void RegisterEffectsClasses()
{
    ContactLogger::GetClass();
    MaterialAlphaFade::GetClass();
    GunshotEffect::GetClass();
    UVScroller::GetClass();
    DestroyAfterAnimation::GetClass();
    AnimationControl::GetClass();
    AnimationAutoPlay::GetClass();
    DestroyAfterDelay::GetClass();
    DestroyAfterSeconds::GetClass();
    ModelSwitcher::GetClass();
    TimeScaleToggle::GetClass();
    ConstantRotator::GetClass();
    TutorialEndPrompt::GetClass();
    TutorialStepPrompt::GetClass();
}
} // namespace Game
