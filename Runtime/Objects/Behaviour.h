#pragma once
// Behaviour: the base of every component that can be switched on and off
// (scripts, cameras, lights, audio sources, animators...). A behaviour takes
// part in the frame only while it is enabled and its game object is active in
// the hierarchy: exactly then it is registered with its managers
// (m_IsInManagers). Subclasses own one BehaviourListNode per manager they use
// and register it in AddToManager (BehaviourManager.h).
//
// Thread: main thread only.

#include "Runtime/Objects/Component.h"

#include <cstdint>

class Behaviour : public Kelto::Component
{
    KELTO_DECLARE_OBJECT(Behaviour, Component)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // Enabled by default, not registered.
    Behaviour(MemLabel label, ObjectCreationMode mode);
    ~Behaviour() override;

    // Class hooks: create and delete the four behaviour managers.
    static void InitializeClass();
    static void CleanupClass();

    // Component::AwakeAfterLoad, then UpdateEnabledState with the game
    // object's active-in-hierarchy state; the mode is not used.
    void AwakeAfterLoad(AwakeMode mode) override;
    // Unregisters when registered.
    void Deactivate(int32_t deactivateMode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The per-frame calls of the managers; they do nothing by default.
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    // Stores the switch and registers or unregisters as the game object's
    // state requires (never registered without a game object). Setting the
    // current value does nothing.
    virtual void SetEnabled(bool enabled);
    // Register with / unregister from whichever behaviour managers the
    // subclass uses. Called only by UpdateEnabledState and Deactivate, after
    // m_IsInManagers changed. The managers may be gone (null accessors).
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    // Registers when active and enabled, unregisters otherwise; nothing when
    // the registration already matches.
    void UpdateEnabledState(bool active);

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsInManagers() const { return m_IsInManagers; }

protected:
    uint8_t m_Enabled = 1;
    bool m_IsInManagers = false;
};
