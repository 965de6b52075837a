#pragma once
// How a ConstantString passes through the transfer visitors: as a "string"
// (a count, the characters, then alignment), the form of every name. A read
// stores the text with ConstantString::Assign and label (the owner's memory
// label), so a name equal to a common string allocates nothing. Text read up
// to an embedded NUL is what the string keeps.

#include "Runtime/Objects/ConstantString.h"

#include "Runtime/Transfer/SerializeTraits.h"

#include <string>

template<class TransferFunction>
void TransferConstantString(ConstantString& value, const char* name, uint32_t metaFlags, MemLabel label,
                            TransferFunction& transfer)
{
    std::string text;
    if constexpr (!TransferFunction::IsReading())
        text = value.c_str();
    transfer.Transfer(text, name, metaFlags);
    if constexpr (TransferFunction::IsReading())
        value.Assign(text.c_str(), label);
}
