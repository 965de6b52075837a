/*
 * Keeps one unsynchronised function pointer for the whole process; setting it replaces the
 * previous routine, and each firing reads it afresh.
 */
#include "Runtime/Animation/AnimationEvent.h"

namespace
{
AnimationEventDelivery s_Delivery = nullptr;
}

void SetAnimationEventDelivery(AnimationEventDelivery delivery) { s_Delivery = delivery; }

AnimationEventDelivery GetAnimationEventDelivery() { return s_Delivery; }

void FireAnimationEvent(AnimationEvent& event, AnimationState* state, Object& target)
{
    if (s_Delivery != nullptr)
        s_Delivery(event, state, target);
}
