/*
 * Stores a text and its path, and transfers both after the base class's data.
 */
#include "Runtime/Objects/TextAsset.h"

#include "Runtime/Transfer/TransferFunctions.h"

KELTO_IMPLEMENT_OBJECT(TextAsset)

TextAsset::TextAsset(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

TextAsset::~TextAsset() = default;

void TextAsset::AwakeAfterLoad(AwakeMode mode) { Super::AwakeAfterLoad(mode); }

bool TextAsset::SetScriptText(const std::string& text, bool)
{
    SetScriptTextDirect(text);
    return true;
}

// Goes through the virtual two-argument form, so a class that overrides that one changes this one
// too.
bool TextAsset::SetScriptText(const std::string& text) { return SetScriptText(text, false); }

std::string TextAsset::GetScriptClassName() const { return std::string(); }

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the serialized fields.
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kMetaHidden);
    transfer.Transfer(m_PathName, "m_PathName", kMetaHidden);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(TextAsset)
