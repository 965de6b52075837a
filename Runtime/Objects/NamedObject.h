#pragma once
// NamedObject: the abstract base of every asset that carries its own name
// (meshes, textures, materials, fonts, clips, asset bundles...). It adds one
// serialized field, "m_Name", a shared constant string: a name equal to a
// common string allocates nothing.
//
// Thread: main thread only (the name may be read from any thread while no
// one changes it).

#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EditorExtension.h"

class NamedObject : public EditorExtension
{
    KELTO_DECLARE_OBJECT(NamedObject, EditorExtension)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // The name starts as the empty common string.
    NamedObject(MemLabel label, ObjectCreationMode mode);
    // Releases the name.
    ~NamedObject() override = 0;

    // Never null; valid until the name changes.
    const char* GetName() const override { return m_Name.c_str(); }
    // Null is taken as "". Giving the current name changes nothing; another
    // name is stored with the object's memory label.
    void SetName(const char* name) override;
    const ConstantString& GetNameString() const { return m_Name; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    ConstantString m_Name;
};
