#include "Runtime/Objects/GameObject.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ObjectTransferFlags.h"

#include "Runtime/Serialization/Transfer/TransferFunctions.h"

#include <string>

namespace Kelto
{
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
    if constexpr (TransferFunction::IsReading())
    {
        std::string name;
        transfer.Transfer(name, "m_Name");
        // Takes the game object's label; a common string is shared, not copied.
        m_Name.Assign(name.c_str(), GetMemoryLabel());
    }
    else
    {
        std::string name = m_Name.c_str();
        transfer.Transfer(name, "m_Name");
    }
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(GameObject)
} // namespace Kelto
