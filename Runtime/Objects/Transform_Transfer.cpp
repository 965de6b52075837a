/*
 * Hands a transform's fields to the transfer object: base class data first, then local rotation,
 * position and scale, then, unless cloning, the links to children and parent.
 */
#include "Runtime/Objects/Transform.h"

#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/ObjectTransferFlags.h"

#include "Runtime/Transfer/TransferFunctions.h"

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kMetaTransformValue);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kMetaTransformValue);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kMetaTransformValue);
    // Only a reading transfer can have replaced the scale, so the recalculation comes after
    // m_LocalScale.
    if constexpr (TransferFunction::IsReading())
        RecalculateScaleKind();
    // Cloning links the copies itself.
    if (!transfer.IsCloningObject())
    {
        transfer.Transfer(m_Children, "m_Children", kMetaObjectLink | kMetaStrongReference | kMetaHidden);
        transfer.Transfer(m_Father, "m_Father", kMetaObjectLink | kMetaHidden);
    }
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Transform)
