#pragma once
// TextAsset (class 49): an asset that carries a text - or any bytes - and the
// path it was made from. Script assets and shaders build on it.
//
// Serialized form (version 1): the NamedObject part, then "m_Script" and
// "m_PathName", each a 32-bit byte count, the bytes and filler up to a
// multiple of 4.
//
// Thread: main thread (reads from any thread while nothing changes it).

#include "Runtime/Objects/NamedObject.h"

#include <string>

class TextAsset : public NamedObject
{
    KELTO_DECLARE_OBJECT(TextAsset, NamedObject)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // Empty text and path.
    TextAsset(MemLabel label, ObjectCreationMode mode);
    ~TextAsset() override;

    // Nothing to prepare after loading.
    void AwakeAfterLoad(AwakeMode mode) override;

    // Stores the text (any bytes); the flag plays no part here. True.
    virtual bool SetScriptText(const std::string& text, bool flag);
    // SetScriptText(text, false).
    virtual bool SetScriptText(const std::string& text);
    // The script class a derived asset names; empty for a plain text.
    virtual std::string GetScriptClassName() const;

    const std::string& GetScriptText() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& pathName) { m_PathName = pathName; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    // The non-virtual setter derived classes use while they are built.
    void SetScriptTextDirect(const std::string& text) { m_Script = text; }

    std::string m_Script;
    std::string m_PathName;
};
