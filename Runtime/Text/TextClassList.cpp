/*
 * Registers the Text entries of the shared class list by expanding it with a registering macro.
 */
#include "Runtime/Text/TextClassList.h"

#include "Runtime/Text/Font.h"

#include "Runtime/Objects/ClassListRegistration.h"

#define KELTO_CLASS_OWNER_Text KELTO_CLASS_OWNED
void RegisterTextClasses()
{
#define KELTO_CLASS(id, name, base, kind, owner) KELTO_REGISTER_IF_OWNED(id, name, kind, owner)
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
}
