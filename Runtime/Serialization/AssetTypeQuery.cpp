/*
 * Answers type queries by engine class ID: the object's own class is checked through the registry,
 * while components come from one finder function shared by all queries of this kind.
 */
#include "Runtime/Serialization/AssetTypeQuery.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"

namespace
{
ClassIDAssetTypeQuery::ComponentFinder s_ComponentFinder = nullptr;
} // namespace

bool ClassIDAssetTypeQuery::IsObjectOfType(Object& object) const
{
    return IsDerivedFrom(object.GetClassID(), m_ClassID);
}

Object* ClassIDAssetTypeQuery::GetComponentOfType(Object& object) const
{
    // The class check keeps the finder from being called with anything but a game object.
    if (!s_ComponentFinder || !IsDerivedFrom(object.GetClassID(), ClassID::GameObject))
        return nullptr;
    return s_ComponentFinder(object, m_ClassID);
}

void ClassIDAssetTypeQuery::SetComponentFinder(ComponentFinder finder) { s_ComponentFinder = finder; }
