/*
 * Stores an object's name in a constant string whose allocations use the object's own memory
 * label.
 */
#include "Runtime/Objects/NamedObject.h"

#include "Runtime/Objects/ConstantStringTransfer.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include <cstring>

KELTO_IMPLEMENT_OBJECT(NamedObject)

NamedObject::NamedObject(MemLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

// The destructor is pure virtual yet needs this body, because every derived destructor calls it.
NamedObject::~NamedObject() { m_Name.Release(); }

void NamedObject::SetName(const char* name)
{
    if (!name)
        name = "";
    // Compares text, not pointers, so passing back GetName()'s own pointer never reaches Assign.
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.Assign(name, GetMemoryLabel());
}

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferConstantString(m_Name, "m_Name", kMetaHidden, GetMemoryLabel(), transfer);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(NamedObject)
