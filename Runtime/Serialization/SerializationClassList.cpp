#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Serialization/AssetBundle.h"
#include "Runtime/Serialization/AssetTypeQuery.h"
#include "Runtime/Serialization/BuildSettings.h"

#include "Runtime/Objects/ClassListRegistration.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
// Lets class-ID queries find components on game objects (bundles, Load by type).
Object* FindComponentOfClass(Object& object, int32_t classID)
{
    if (object.GetClassID() != ClassID::GameObject)
        return nullptr;
    return static_cast<Kelto::GameObject&>(object).QueryComponentDerivedFrom(classID);
}
} // namespace

#define KELTO_CLASS_OWNER_Serialization KELTO_CLASS_OWNED
void RegisterSerializationClasses()
{
#define KELTO_CLASS(id, name, base, kind, owner) KELTO_REGISTER_IF_OWNED(id, name, kind, owner)
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
    ClassIDAssetTypeQuery::SetComponentFinder(&FindComponentOfClass);
}
