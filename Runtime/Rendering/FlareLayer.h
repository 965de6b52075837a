#pragma once
// FlareLayer: marks its game object's camera as one that tracks and draws
// lens flares, while the component is enabled.
//
// Thread: main thread only.

#include "Runtime/Objects/Behaviour.h"

class FlareLayer : public Behaviour
{
    KELTO_DECLARE_OBJECT(FlareLayer, Behaviour)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    FlareLayer(MemLabel label, ObjectCreationMode mode);
    ~FlareLayer() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    // The game object's camera joins / leaves the flare manager.
    void AddToManager() override;
    void RemoveFromManager() override;
};
