#include "Runtime/Objects/NamedObject.h"

#include "Runtime/Serialization/Transfer/TransferFunctions.h"

#include <cstring>
#include <string>

KELTO_IMPLEMENT_OBJECT(NamedObject)

NamedObject::NamedObject(MemLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

NamedObject::~NamedObject() { m_Name.Release(); }

void NamedObject::SetName(const char* name)
{
    if (!name)
        name = "";
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.Assign(name, GetMemoryLabel());
}

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    std::string name;
    if constexpr (!TransferFunction::IsReading())
        name = m_Name.c_str();
    transfer.Transfer(name, "m_Name", kMetaHidden);
    if constexpr (TransferFunction::IsReading())
        m_Name.Assign(name.c_str(), GetMemoryLabel());
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(NamedObject)
