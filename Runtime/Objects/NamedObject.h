#pragma once
// NamedObject: the abstract base of every asset that carries its own name
// (meshes, textures, materials, fonts, audio clips, asset bundles...). It adds
// one serialized field, "m_Name".

#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EditorExtension.h"

class NamedObject : public EditorExtension
{
    KELTO_DECLARE_OBJECT(NamedObject, EditorExtension)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // The name starts as the empty common string.
    NamedObject(MemLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    ~NamedObject() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Never null; valid until the name changes.
    const char* GetName() const override { return m_Name.c_str(); }
    // Null is taken as "". An equal name changes nothing; another is copied
    // (under the object's memory label unless it is a common string).
    void SetName(const char* name) override;

private:
    ConstantString m_Name;
};
