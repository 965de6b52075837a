/*
 * Registers the animation classes by expanding the shared class list with a local KELTO_CLASS,
 * which hands each entry's owner to the registration macro.
 */
#include "Runtime/Animation/AnimationClassList.h"

#include "Runtime/Animation/Animation.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/Motion.h"

#include "Runtime/Objects/ClassListRegistration.h"

#define KELTO_CLASS_OWNER_Animation KELTO_CLASS_OWNED
void RegisterAnimationClasses()
{
// Must stand before the include, because the list's entries expand through it.
#define KELTO_CLASS(id, name, base, kind, owner) KELTO_REGISTER_IF_OWNED(id, name, kind, owner)
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
}
