/*
 * Turns rows of the shared class list into registration code by defining the row macro just before
 * the list is included, with the owner macro marking this function's rows.
 */
#include "Runtime/Managers/PlayerManagerClasses.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/ClassListRegistration.h"

#define KELTO_CLASS_OWNER_PlayerManagers KELTO_CLASS_OWNED
void RegisterPlayerManagerClasses()
{
#define KELTO_CLASS(id, name, base, kind, owner) KELTO_REGISTER_IF_OWNED(id, name, kind, owner)
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
}
