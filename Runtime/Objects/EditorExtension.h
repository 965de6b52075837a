#pragma once
// EditorExtension: the common base of GameObject, Component and NamedObject.
// Adds no fields and no behaviour of its own.

#include "Runtime/Objects/ObjectDefines.h"

class EditorExtension : public Object
{
    KELTO_DECLARE_OBJECT(EditorExtension, Object)

    EditorExtension(MemLabel label, ObjectCreationMode mode) : Object(label, mode) {}
    ~EditorExtension() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
