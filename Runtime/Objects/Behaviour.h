#pragma once
// Behaviour: the base of every component that can be switched on and off
// (scripts, cameras, lights, audio sources, animators...). A behaviour takes
// part in the frame only while it is enabled and its game object is active in
// the hierarchy; subclasses register with the behaviour managers they use.
//
// Here: the serialized switch. Registration with the managers, and the
// enabling and disabling that drive it, come with the behaviour managers.
//
// Thread: main thread only.

#include "Runtime/Objects/Component.h"

#include <cstdint>

class Behaviour : public Kelto::Component
{
    KELTO_DECLARE_OBJECT(Behaviour, Component)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // Enabled by default.
    Behaviour(MemLabel label, ObjectCreationMode mode);
    ~Behaviour() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool GetEnabled() const { return m_Enabled != 0; }

    // Register with / unregister from whichever behaviour managers the
    // subclass uses.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

protected:
    uint8_t m_Enabled = 1;
};
