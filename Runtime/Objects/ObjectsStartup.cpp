/*
 * Hooks the object model into the player's start-up. One function enters create and destroy pairs
 * for the global tables with the initialise and clean-up registry, which runs them later, and the
 * other registers classes by expanding the class table.
 */
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassListRegistration.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GlobalGameManager.h"
#include "Runtime/Objects/LevelGameManager.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Utilities/InitCleanup.h"

void RegisterObjectsInitCleanup()
{
    static bool s_Registered = false;
    // A second pass would enter every pair again, so the flag is set before anything is
    // registered.
    if (s_Registered)
        return;
    s_Registered = true;
    InitCleanupRegistry& registry = GetInitCleanupRegistry();
    registry.Register(&ObjectStaticInitialize, &ObjectStaticCleanup, 0);
    registry.Register(&CreateEventManager, &DestroyEventManager, 0);
    registry.Register(&CreateCommonStringTable, &DestroyCommonStringTable, 0);
    registry.Register(&CreateTagAndLayerRegistries, &DestroyTagAndLayerRegistries, 0);
    // Unlike the pairs above, this runs at once rather than at runtime start.
    RegisterAllMessageIdentifiers();
}

using Kelto::Component;
using Kelto::GameObject;

// Marks the table rows whose owner is Objects as owned here, so that KELTO_REGISTER_IF_OWNED can
// tell them from the other rows when ClassList.h is expanded below.
#define KELTO_CLASS_OWNER_Objects KELTO_CLASS_OWNED
void RegisterObjectsClasses()
{
#define KELTO_CLASS(id, name, base, kind, owner) KELTO_REGISTER_IF_OWNED(id, name, kind, owner)
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
}
