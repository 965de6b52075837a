/*
 * Describes a live object as a type tree by running the object's own transfer method between the
 * begin and end calls that frame the root node.
 */
#include "Runtime/Serialization/GenerateTypeTree.h"

#include "Runtime/Transfer/TypeTree.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags)
{
    tree = TypeTree();
    const ClassInfo* info = FindClassInfo(object.GetClassID());
    // An unregistered class is passed an instance size of 0.
    TypeTreeTransfer transfer(tree, flags, &object, info ? info->instanceSize : 0);
    transfer.BeginTransfer("Base", object.GetClassName().c_str(), &object, kMetaNone);
    object.VirtualTransfer(transfer);
    transfer.EndTransfer();
}
