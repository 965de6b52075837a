#pragma once
// AssetTypeQuery: the type an asset lookup asks for. Scripts ask with a
// System.Type, which the scripting layer answers through its own query (the
// object's managed class and its components' classes); engine code asks with
// an engine class ID through ClassIDAssetTypeQuery.
//
// Thread: main thread (answers may look at managed wrappers and components).

#include <cstdint>

class Object;

class AssetTypeQuery
{
public:
    virtual ~AssetTypeQuery() = default;
    // Whether the object's class is the type or derives from it.
    virtual bool IsObjectOfType(Object& object) const = 0;
    // When the object is a game object: its first component of the type;
    // null otherwise and when it has none.
    virtual Object* GetComponentOfType(Object& object) const = 0;
};

// By engine class (derivation by the class registry). Game objects answer
// through the component finder that the object model installs; while none is
// installed no component is found.
class ClassIDAssetTypeQuery : public AssetTypeQuery
{
public:
    explicit ClassIDAssetTypeQuery(int32_t classID) : m_ClassID(classID) {}
    bool IsObjectOfType(Object& object) const override;
    Object* GetComponentOfType(Object& object) const override;
    int32_t GetClassID() const { return m_ClassID; }

    // (game object, class ID) -> its first component deriving from the class,
    // or null. Installed at start-up on the main thread; null uninstalls.
    using ComponentFinder = Object* (*)(Object& gameObject, int32_t classID);
    static void SetComponentFinder(ComponentFinder finder);

private:
    int32_t m_ClassID;
};
