/*
 * Gathers the IDs by running a remap transfer over each object, with a functor that recurses into
 * strong references and leaves the IDs as they are.
 */
#include "Runtime/Serialization/ReferencedIDCollector.h"

#include "Runtime/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Transfer/TransferFlags.h"

#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kMetaStrongReference) == 0)
        return instanceID;
    Object* object = PPtr<Object>(instanceID).Dereference();
    if (!object)
        return instanceID;
    // Inserted before the walk, so a cycle from A to B and back ends at A.
    if (!m_IDs.insert(instanceID).second)
        return instanceID;
    PPtrRemapTransfer transfer(kTransferNoFlags, false, this);
    object->VirtualTransfer(transfer);
    return instanceID;
}

void CollectReferencedIDs(Object* object, std::set<int32_t>& ids)
{
    if (!object)
        return;
    IDCollectorFunctor functor(ids);
    functor.GenerateInstanceID(object->GetInstanceID(), kMetaStrongReference);
}
