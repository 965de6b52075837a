/*
 * Registers the scripting area's engine classes by expanding the shared class list with a macro
 * that turns each entry into a registration conditional on its owner.
 */
#include "Runtime/Scripting/ScriptingClasses.h"

#include "Runtime/Scripting/AotrunManager.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Objects/TextAsset.h"

#include "Runtime/Objects/ClassListRegistration.h"

#define KELTO_CLASS_OWNER_Scripting KELTO_CLASS_OWNED
void RegisterScriptingClasses()
{
#define KELTO_CLASS(id, name, base, kind, owner) KELTO_REGISTER_IF_OWNED(id, name, kind, owner)
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
}
