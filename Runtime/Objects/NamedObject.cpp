#include "Runtime/Objects/NamedObject.h"

#include "Runtime/Serialization/Transfer/TransferFunctions.h"

#include <cstring>
#include <string>

NamedObject::~NamedObject() = default;

void NamedObject::SetName(const char* name)
{
    if (!name)
        name = "";
    if (std::strcmp(name, m_Name.c_str()) == 0)
        return;
    m_Name.Assign(name, GetMemoryLabel());
}

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The stream form is a string; reading keeps the shared name of a
    // common-string text instead of a copy.
    std::string name = m_Name.c_str();
    transfer.Transfer(name, "m_Name");
    if constexpr (TransferFunction::IsReading())
        SetName(name.c_str());
}

KELTO_IMPLEMENT_OBJECT(NamedObject)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(NamedObject)
