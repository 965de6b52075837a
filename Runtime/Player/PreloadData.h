#pragma once
// PreloadData: the list of assets a level needs, stored as the object with
// local ID 1 of the level's shared-assets file. A level load reads them on
// the preload thread before the level's own objects.
//
// Stored field: "m_Assets" (references to any object).
//
// Thread: main thread, and the preload thread while it reads the object.

#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

#include <vector>

class PreloadData : public NamedObject
{
    KELTO_DECLARE_OBJECT(PreloadData, NamedObject)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    PreloadData(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~PreloadData() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::vector<PPtr<Object>> m_Assets;
};
