#include "Runtime/Serialization/SerializationStartup.h"

#include "Runtime/Serialization/BuildSettings.h"

#include "Runtime/Objects/ClassListRegistration.h"

#define KELTO_CLASS_OWNER_Serialization KELTO_CLASS_OWNED
void RegisterSerializationClasses()
{
#define KELTO_CLASS(id, name, base, kind, owner) KELTO_REGISTER_IF_OWNED(id, name, kind, owner)
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
}
