/*
 * Gives the effect scripts one common entry point for registration: a single call to
 * RegisterEffectsClasses goes through the list and calls GetClass on each script class. Each
 * header included for a script has exactly one matching call in the list. The class descriptions
 * themselves stand beside the scripts, in their KELTO_REGISTER_CLASS lines.
 */
#include "Game/Effects/EffectsClasses.h"

#include "Game/Effects/AimRecoil.h"
#include "Game/Effects/AnimationAutoPlay.h"
#include "Game/Effects/AnimationControl.h"
#include "Game/Effects/AnimationSpeedSetter.h"
#include "Game/Effects/ChildNameLogger.h"
#include "Game/Effects/CollisionNameLogger.h"
#include "Game/Effects/ConstantRotator.h"
#include "Game/Effects/ContactLogger.h"
#include "Game/Effects/DescendantHider.h"
#include "Game/Effects/DestroyAfterAnimation.h"
#include "Game/Effects/DestroyAfterDelay.h"
#include "Game/Effects/DestroyAfterSeconds.h"
#include "Game/Effects/EmptyBehaviour.h"
#include "Game/Effects/ExpiringPickup.h"
#include "Game/Effects/FloatingPopup.h"
#include "Game/Effects/SupportObject.h"
#include "Game/Effects/GizmoIcon.h"
#include "Game/Effects/GroundFollower.h"
#include "Game/Effects/GuiTexturePulse.h"
#include "Game/Effects/GunshotEffect.h"
#include "Game/Effects/IntroMovie.h"
#include "Game/Effects/LayoutInsetSelector.h"
#include "Game/Effects/LayoutTextureSelector.h"
#include "Game/Effects/LifetimeDestroyer.h"
#include "Game/Effects/LightFade.h"
#include "Game/Effects/MaterialAlphaFade.h"
#include "Game/Effects/ModelSwitcher.h"
#include "Game/Effects/ObjectActivator.h"
#include "Game/Effects/RigidbodyDragSetter.h"
#include "Game/Effects/ScrollingTexture.h"
#include "Game/Effects/SpriteSheetAnimator.h"
#include "Game/Effects/TextureFlipBook.h"
#include "Game/Effects/TextureIndexSetter.h"
#include "Game/Effects/TimeScaleToggle.h"
#include "Game/Effects/TintColorReset.h"
#include "Game/Effects/TutorialEndPrompt.h"
#include "Game/Effects/TutorialStepPrompt.h"
#include "Game/Effects/UVScroller.h"

namespace Game
{
// The results of GetClass are dropped, so the calls are made for their effect alone. A new effect
// script needs both its include above and a call here to be covered. Because each class is named
// in code, removing or renaming a script stops the build here instead of leaving a silent gap in
// the list.
void RegisterEffectsClasses()
{
    // The calls do not follow the order of the includes, so search by class name to see whether a
    // script is listed.
    AimRecoil::GetClass();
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
    LightFade::GetClass();
    TextureFlipBook::GetClass();
    ScrollingTexture::GetClass();
    ObjectActivator::GetClass();
    DescendantHider::GetClass();
    GizmoIcon::GetClass();
    ChildNameLogger::GetClass();
    // Listed like the others although it has no data and no methods, since scenes carry it as a
    // component.
    EmptyBehaviour::GetClass();
    CollisionNameLogger::GetClass();
    RigidbodyDragSetter::GetClass();
    SpriteSheetAnimator::GetClass();
    TextureIndexSetter::GetClass();
    LayoutInsetSelector::GetClass();
    LayoutTextureSelector::GetClass();
    GuiTexturePulse::GetClass();
    ExpiringPickup::GetClass();
    FloatingPopup::GetClass();
    SupportObject::GetClass();
    GroundFollower::GetClass();
    LifetimeDestroyer::GetClass();
    TintColorReset::GetClass();
    AnimationSpeedSetter::GetClass();
    IntroMovie::GetClass();
}
} // namespace Game
