/*
 * Registers the legacy particle classes in the order of kLegacyParticlesClassOrder; the three
 * macros are the input of ClassListInOrder.h and so must be defined before it is included.
 */
#include "Runtime/Particles/Legacy/LegacyParticlesClassList.h"

#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"

#define KELTO_CLASS_OWNER_Particles KELTO_CLASS_OWNED
#define KELTO_CLASS_ORDER kLegacyParticlesClassOrder
#define KELTO_CLASS_ORDER_OWNER "Particles"
#include "Runtime/Objects/ClassListInOrder.h"

void RegisterLegacyParticlesClasses() { RegisterOwnedClassesInOrder(); }
