/*
 * Passes the base object's fields first and the asset references after them, an order that stored
 * files depend on.
 */
#include "Runtime/Player/PreloadData.h"

#include "Runtime/Transfer/TransferFunctions.h"

PreloadData::~PreloadData() = default;

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
}

KELTO_IMPLEMENT_OBJECT(PreloadData)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(PreloadData)
