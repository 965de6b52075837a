/*
 * Passes a game object through whichever transfer visitor is given: base fields first, then the
 * component entries unless cloning, then its own plain fields, in a fixed order.
 */
#include "Runtime/Objects/GameObject.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ConstantStringTransfer.h"
#include "Runtime/Objects/ObjectTransferFlags.h"

#include "Runtime/Transfer/TransferFunctions.h"

namespace Kelto
{
// Each entry is written as a pair, with the class ID ahead of the reference, under the names
// "first" and "second".
template<class TransferFunction>
void GameObject::ComponentPair::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(classID, "first");
    transfer.Transfer(component, "second");
}

template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    // Cloning links the copies itself.
    if (!transfer.IsCloningObject())
        transfer.Transfer(m_Component, "m_Component", kMetaObjectLink | kMetaStrongReference | kMetaHidden);
    transfer.Transfer(m_Layer, "m_Layer");
    TransferConstantString(m_Name, "m_Name", kMetaNone, GetMemoryLabel(), transfer);
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(GameObject)
} // namespace Kelto
