#pragma once
// The fixed texts of the effect scripts: their log lines, the method names
// their timed calls reach and the material property they fade. One
// spelling each, shared with their tests.

namespace Game::EffectTexts
{
// ContactLogger: each line follows the object's name (the other-body line
// stands alone).
inline constexpr const char* kUpAxis = " up: ";
inline constexpr const char* kRightAxis = " right: ";
inline constexpr const char* kForwardAxis = " forward: ";
inline constexpr const char* kTriggerEnter = " trigger enter: ";
inline constexpr const char* kTriggerExit = " trigger exit: ";
inline constexpr const char* kTriggerStay = " trigger stay: ";
inline constexpr const char* kCollisionEnter = " collision enter";
inline constexpr const char* kCollisionExit = " collision exit";
inline constexpr const char* kCollisionStay = " collision stay";
inline constexpr const char* kOtherBody = "other body: ";

// MaterialAlphaFade.
inline constexpr const char* kFadeColorProperty = "_Color";
inline constexpr const char* kFadeStepMethod = "FadeStep";

// GunshotEffect.
inline constexpr const char* kShakeMethod = "Shake";
inline constexpr const char* kFireMethod = "Fire";
inline constexpr const char* kStartMethod = "Start";

// ModelSwitcher's development-build errors.
inline constexpr const char* kSwitcherUnset = "ModelSwitcher: an anchor or the prefabs are not set";
inline constexpr const char* kFirstChoiceZero = "ModelSwitcher: the first choice 0 counts as 1";
inline constexpr const char* kSecondChoiceZero = "ModelSwitcher: the second choice 0 counts as 1";
inline constexpr const char* kHideFirstUnset = "ModelSwitcher: HideFirst without objectA";
inline constexpr const char* kHideSecondUnset = "ModelSwitcher: HideSecond without objectB";
inline constexpr const char* kHideThirdUnset = "ModelSwitcher: HideThird without objectC";
inline constexpr const char* kShowFirstUnset = "ModelSwitcher: ShowFirst without objectA";
inline constexpr const char* kShowSecondUnset = "ModelSwitcher: ShowSecond without objectB";
inline constexpr const char* kShowThirdUnset = "ModelSwitcher: ShowThird without objectC";

// ChildNameLogger's two line prefixes.
inline constexpr const char* kGuiTextureLine = "GUI texture: ";
inline constexpr const char* kTransformLine = "transform: ";

// CollisionNameLogger: collision begin and end.
inline constexpr const char* kCollisionBegan = "collision began with ";
inline constexpr const char* kCollisionEnded = "collision ended with ";

// RigidbodyDragSetter.
inline constexpr const char* kNoRigidbody = "RigidbodyDragSetter: no rigid body on ";

// SpriteSheetAnimator: the material property the main texture is.
inline constexpr const char* kMainTexture = "_MainTex";

// LayoutInsetSelector's development line, before the reference height.
inline constexpr const char* kLayoutHeight = "LayoutInsetSelector: reference height ";

// GuiTexturePulse's development line, before the texture found.
inline constexpr const char* kPulseTexture = "GuiTexturePulse: tinting ";

// GroundFollower.
inline constexpr const char* kGroundSuffix = " (ground)";
inline constexpr const char* kNoGroundTarget = "GroundFollower: no target";

// TintColorReset: the shader of the content's particle materials, and the
// development line before another shader's name.
inline constexpr const char* kTintShader = "Sprites/Default";
inline constexpr const char* kTintOtherShader = "TintColorReset: not the particle shader: ";

// IntroMovie's default movie: a clip description in the bundle's raw data.
inline constexpr const char* kIntroMoviePath = "Intro.clip";
} // namespace Game::EffectTexts
