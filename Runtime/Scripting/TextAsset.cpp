/*
 * Stores an asset's text and path and passes both through one templated transfer routine, base
 * part first, so reading and writing share one field order.
 */
#include "Runtime/Scripting/TextAsset.h"

#include "Runtime/Serialization/Transfer/TransferFunctions.h"

KELTO_IMPLEMENT_OBJECT(TextAsset)

TextAsset::TextAsset(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

TextAsset::~TextAsset() = default;

bool TextAsset::SetScriptText(const std::string& text, bool)
{
    StoreScriptText(text);
    return true;
}

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kMetaHidden);
    transfer.Transfer(m_PathName, "m_PathName");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(TextAsset)
