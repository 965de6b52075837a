/*
 * Copies live objects in passes joined by a TempRemapTable of source ID and clone ID pairs. All
 * empty clones are produced and linked first, then each source's data goes through memory into its
 * clone and the references are remapped; naming, placing and waking follow. Production has to
 * finish before remapping starts, because a reference may point at any object of the set. The
 * passes share IDs rather than pointers and resolve them at each use.
 */
#include "Runtime/Objects/CloneObject.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/LoadAwakeQueue.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/TempRemapTable.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/BlockMemoryCacheWriter.h"
#include "Runtime/Transfer/MemoryCacherReadBlocks.h"
#include "Runtime/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"
#include "Runtime/Transfer/TransferFlags.h"

#include <string>

using Kelto::Component;
using Kelto::GameObject;

namespace
{
CloneScriptBindingFunction s_ScriptBinding = nullptr;

Object* Resolve(int32_t instanceID) { return PPtr<Object>(instanceID).Dereference(); }

// The root transform that instantiation places: the clone's own for a game
// object or a transform, its game object's for another component.
Transform* FindRootTransform(Object& clone)
{
    // A transform has no branch of its own: it takes the component one and is found through its
    // game object.
    const int32_t classID = clone.GetClassID();
    if (IsDerivedFrom(classID, ClassID::GameObject))
        return static_cast<GameObject&>(clone).GetTransform();
    if (IsDerivedFrom(classID, ClassID::Component))
    {
        GameObject* gameObject = static_cast<Component&>(clone).GetGameObjectPtr();
        return gameObject ? gameObject->GetTransform() : nullptr;
    }
    return nullptr;
}

void AppendCloneSuffix(Object& clone)
{
    // The new name is built in its own string, so it does not depend on the storage that SetName
    // replaces. Cloning "Lamp(Clone)" gives "Lamp(Clone)(Clone)".
    const std::string name = std::string(clone.GetName()) + "(Clone)";
    clone.SetName(name.c_str());
}

Object* CloneNamed(Object& source, const Vector3f* position, const Quaternionf* rotation)
{
    TempRemapTable table;
    Object* clone = CloneObjectImpl(source, table);
    if (clone)
    {
        AppendCloneSuffix(*clone);
        // Position and rotation come as a pair: both null or both set. Only position is tested,
        // and rotation is dereferenced on the strength of that.
        if (position)
        {
            if (Transform* root = FindRootTransform(*clone))
            {
                if (IsDerivedFrom(root->GetClassID(), ClassID::RectTransform))
                    root->AwakeAfterLoad(kAwakePlain);
                root->SetPosition(*position);
                root->SetRotationNormalized(*rotation);
            }
        }
    }
    // Outside the null check on purpose of order: name and placement are set before anything here
    // wakes, and clones in the table are woken even when the source itself got none.
    AwakeAndActivateClonedObjects(table);
    return clone;
}
} // namespace

void SetCloneScriptBindingFunction(CloneScriptBindingFunction function) { s_ScriptBinding = function; }

Object* CloneObject(Object& source) { return CloneNamed(source, nullptr, nullptr); }

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    return CloneNamed(source, &position, &rotation);
}

Object* ProduceClone(Object& object)
{
    // The class is read from the object at run time, so a component handled through a base pointer
    // is copied as its actual class.
    const int32_t classID = object.GetClassID();
    Object* clone = Object::Produce(classID, 0, kMemBaseObject, kRegisterNow);
    if (clone && s_ScriptBinding && IsDerivedFrom(classID, ClassID::ScriptBehaviour))
        s_ScriptBinding(*clone, object);
    return clone;
}

// Works depth first: the game object, its components, then each child by recursion, so the call
// depth equals the depth of the hierarchy.
Transform* CloneGameObjectHierarchy(GameObject& gameObject, Transform* transform, TempRemapTable& table)
{
    Object* produced = Object::Produce(ClassID::GameObject, 0, kMemBaseObject, kRegisterNow);
    if (!produced)
        return nullptr;
    GameObject& clone = *static_cast<GameObject*>(produced);
    table.Insert(gameObject.GetInstanceID(), clone.GetInstanceID());

    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        Object* componentClone = component ? ProduceClone(*component) : nullptr;
        // A skipped component gets no table entry, so references to it are not redirected and keep
        // pointing at the source's component.
        if (!componentClone)
            continue;
        clone.AttachComponentSilently(*static_cast<Component*>(componentClone));
        table.Insert(component->GetInstanceID(), componentClone->GetInstanceID());
    }

    // The game object and its components are in the table by now; null only tells the caller that
    // there is no transform to link.
    if (!transform)
        return nullptr;
    // Must follow the component loop, since the clone gets its transform there as one of the
    // attached components.
    Transform* cloneTransform = clone.GetTransform();
    if (!cloneTransform)
        return nullptr;
    // Children are resolved again for each index: cloning a child may load.
    for (int32_t i = 0; i < transform->GetChildCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        GameObject* childObject = child ? child->GetGameObjectPtr() : nullptr;
        if (!childObject)
            continue;
        // A child that yields no transform is not attached, but whatever was produced for it stays
        // in the table and is still filled and woken.
        if (Transform* childClone = CloneGameObjectHierarchy(*childObject, child, table))
            cloneTransform->AttachClonedChild(*childClone);
    }
    return cloneTransform;
}

void CollectAndProduceClonedIsland(Object& source, TempRemapTable& table)
{
    table.Reserve(TempRemapTable::kInitialCapacity);
    GameObject* root = nullptr;
    const int32_t classID = source.GetClassID();
    if (IsDerivedFrom(classID, ClassID::GameObject))
        root = static_cast<GameObject*>(&source);
    else if (IsDerivedFrom(classID, ClassID::Component))
        root = static_cast<Component&>(source).GetGameObjectPtr();

    // A component without a game object leaves root null and is copied alone, like an asset.
    if (root)
    {
        CloneGameObjectHierarchy(*root, root->GetTransform(), table);
    }
    else if (Object* clone = ProduceClone(source))
    {
        table.Insert(source.GetInstanceID(), clone->GetInstanceID());
    }
}

Object* CloneObjectImpl(Object& source, TempRemapTable& table)
{
    CollectAndProduceClonedIsland(source, table);

    // One writer for every object: each write starts at offset 0 and reuses
    // the blocks, so memory grows only to the largest object.
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(table);
    PPtrRemapTransfer remap(kTransferCloneObject, true, &functor);
    for (const TempRemapTable::Pair& pair : table)
    {
        Object* original = Resolve(pair.first);
        Object* clone = Resolve(pair.second);
        if (!original || !clone)
            continue;

        // Write, read and remap all use the same clone flag, so the reader expects the layout that
        // the writer produced.
        StreamWriteTransfer write(writer, kTransferCloneObject);
        original->VirtualTransfer(write);
        write.CompleteWriting();

        // The length limits the read to this object. After a 900-byte object, a 200-byte one
        // leaves old bytes from offset 200 on in the reused blocks.
        MemoryCacherReadBlocks blocks(writer.GetCacheBlocks(), writer.GetFileLength(), writer.GetCacheSize());
        StreamReadTransfer read(kTransferCloneObject);
        read.GetCachedReader().InitRead(blocks, 0, writer.GetFileLength());
        clone->VirtualTransfer(read);
        read.GetCachedReader().End();

        // Comes after the read, which puts the source's references into the clone and would
        // overwrite an earlier remap. If 10 refers to 12 and the table pairs 12 with 52, the clone
        // first holds 12, then 52.
        clone->VirtualTransfer(remap);
    }
    // 0 means the source has no entry, which can happen while others do: a component that could
    // not be produced, on a game object that was.
    const int32_t cloneID = table.Find(source.GetInstanceID());
    return cloneID != 0 ? Resolve(cloneID) : nullptr;
}

void AwakeAndActivateClonedObjects(const TempRemapTable& table)
{
    LoadAwakeQueue queue(kMemTempAlloc);
    queue.Reserve(table.Size());
    // Every clone is queued before the first one wakes, so the order of waking comes from the
    // queue and not from the table.
    for (const TempRemapTable::Pair& pair : table)
    {
        // Resolved again because the table holds only IDs; a clone that no longer resolves is
        // passed over.
        if (Object* clone = Resolve(pair.second))
        {
            clone->SetHideFlags(0);
            queue.Add(*clone);
        }
    }
    queue.AwakeInScriptOrder(kAwakeCloned);
}
