#pragma once
// Asset look-ups by managed type, as Resources.Load and AssetBundle.Load ask
// them: an object matches when its wrapper is an instance of the type; a
// game object that does not match answers its first component of the type.
//
// Thread: main thread, under internal calls (wrappers are made on demand).

#include "Runtime/Objects/ScriptingFwd.h"

#include "Runtime/Serialization/AssetTypeQuery.h"

class ScriptingTypeAssetQuery : public AssetTypeQuery
{
public:
    // systemType must not be null; klass is its class.
    ScriptingTypeAssetQuery(ScriptingObjectPtr systemType, ScriptingClass* klass)
        : m_Type(systemType), m_Class(klass)
    {
    }
    bool IsObjectOfType(Object& object) const override;
    Object* GetComponentOfType(Object& object) const override;

private:
    ScriptingObjectPtr m_Type;
    ScriptingClass* m_Class;
};
