#include "Runtime/Objects/Behaviour.h"

#include "Runtime/Objects/ObjectTransferFlags.h"

#include "Runtime/Serialization/Transfer/TransferFunctions.h"

KELTO_IMPLEMENT_OBJECT(Behaviour)

Behaviour::Behaviour(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}

Behaviour::~Behaviour() = default;

template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaCheckBox | kMetaHidden);
    transfer.Align();
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Behaviour)
