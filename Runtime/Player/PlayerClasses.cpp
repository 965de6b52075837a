/*
 * Registers the player runtime's own classes by expanding the shared class list with a macro that
 * acts only on entries whose owner is marked as owned here.
 */
#include "Runtime/Player/PlayerClasses.h"

#include "Runtime/Player/FrameLogger.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/PreloadData.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/ResourceManager.h"

#include "Runtime/Objects/ClassListRegistration.h"

#define KELTO_CLASS_OWNER_Player KELTO_CLASS_OWNED
void RegisterPlayerClasses()
{
#define KELTO_CLASS(id, name, base, kind, owner) KELTO_REGISTER_IF_OWNED(id, name, kind, owner)
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
}
