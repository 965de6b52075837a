#pragma once
// TextAsset: an asset that carries a text (any bytes) and the path it came
// from. Shaders build on it: their source text is the script text.
//
// Serialized form: the NamedObject part, "m_Script", "m_PathName" (each a
// 32-bit byte count, the bytes, padding to 4 bytes).
//
// Thread: main thread only.

#include "Runtime/Objects/NamedObject.h"

#include <string>

class TextAsset : public NamedObject
{
    KELTO_DECLARE_OBJECT(TextAsset, NamedObject)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // Empty text and path.
    TextAsset(MemLabel label, ObjectCreationMode mode);
    ~TextAsset() override;

    // Stores the text; the flag is ignored here. Answers true.
    virtual bool SetScriptText(const std::string& text, bool flag);
    // SetScriptText(text, false).
    virtual bool SetScriptText(const std::string& text) { return SetScriptText(text, false); }
    // Empty for a plain text asset.
    virtual std::string GetScriptClassName() const { return std::string(); }

    const std::string& GetScriptText() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& path) { m_PathName = path; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    // The store without dispatch, for derived classes.
    void StoreScriptText(const std::string& text) { m_Script = text; }

    std::string m_Script;
    std::string m_PathName;
};
