#pragma once
// The tweening library's enumerations and its two function types.
//
// EaseKind: the 32 easing curves (0..31), named after the Tweener equation
// each selects; 16 (ExponentialOut) is the default. Values outside 0..31
// select no curve (the punch tweens use 32).
// LoopMode: what a tween does at the end of a pass.
// NamedColour: the material colour property a colour tween drives; each
// member's text is the property name.
// EaseFunction: (start, end, fraction) -> eased value, bound to a tween.
// ApplyStep: a tween's per-frame applier, bound to its Tweener.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Delegate.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

KELTO_ENUM(EaseKind, int32_t, QuadraticIn = 0, QuadraticOut = 1, QuadraticInOut = 2, CubicIn = 3, CubicOut = 4,
           CubicInOut = 5, QuarticIn = 6, QuarticOut = 7, QuarticInOut = 8, QuinticIn = 9, QuinticOut = 10,
           QuinticInOut = 11, SineIn = 12, SineOut = 13, SineInOut = 14, ExponentialIn = 15, ExponentialOut = 16,
           ExponentialInOut = 17, CircularIn = 18, CircularOut = 19, CircularInOut = 20, Linear = 21,
           SpringSettle = 22, BounceIn = 23, BounceOut = 24, BounceInOut = 25, BackIn = 26, BackOut = 27,
           BackInOut = 28, ElasticIn = 29, ElasticOut = 30, ElasticInOut = 31)

KELTO_ENUM(LoopMode, int32_t, None = 0, Restart = 1, BackAndForth = 2)

// The main colour, then the emission, specular and tint colours by the
// names shaders give them.
KELTO_ENUM(NamedColour, int32_t, _Color = 0, _Emission = 1, _SpecColor = 2, _TintColor = 3)

class EaseFunction final : public Aotrun::DelegateImpl<EaseFunction, float(float, float, float)>
{
    KELTO_MANAGED_CLASS(EaseFunction, System::MulticastDelegate)
};

class ApplyStep final : public Aotrun::DelegateImpl<ApplyStep, void()>
{
    KELTO_MANAGED_CLASS(ApplyStep, System::MulticastDelegate)
};
} // namespace Game

KELTO_VALUE_TYPE(Game::EaseKind)
KELTO_VALUE_TYPE(Game::LoopMode)
KELTO_VALUE_TYPE(Game::NamedColour)
