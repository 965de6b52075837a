#pragma once
// Component: any object that lives on exactly one game object and reaches it
// through m_GameObject (null while detached). GameObject::AddComponentInternal
// attaches a component; the destruction service removes and destroys it.
//
// Thread: main thread only.

#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/LazyPPtr.h"

#include <cstdint>

struct MessageIdentifier;
struct MessageData;

namespace Kelto
{
class Component : public EditorExtension
{
    KELTO_DECLARE_OBJECT(Component, EditorExtension)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    Component(MemLabel label, ObjectCreationMode mode);
    ~Component() override;

    // Resolves m_GameObject; the mode is not used.
    void AwakeAfterLoad(AwakeMode mode) override;
    // A component whose game object does not list it is added to that game
    // object's list, with an error.
    void CheckConsistency() override;
    // The game object's name, or the class name when detached.
    const char* GetName() const override;
    // Renames the game object; nothing when detached.
    void SetName(const char* name) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Component's own virtual operations, in this order.
    // The supported-message bits this component contributes to its game
    // object's mask (GameObject::UpdateSupportedMessages). Default 0.
    virtual uint32_t GetSupportedMessages();
    // Called on every component when the game object's mask changed.
    virtual void SupportedMessagesDidChange(uint32_t mask);
    // Called on every component of a game object about to be destroyed.
    virtual void WillDestroyComponent();
    // The game object left the active hierarchy (the activation pass).
    virtual void Deactivate(int32_t deactivateMode);

    // The game object; null while detached (resolves the reference).
    GameObject* GetGameObjectPtr() const { return m_GameObject.Resolve(); }
    // The game object's instance ID without resolving (0 when detached).
    int32_t GetGameObjectInstanceID() const { return m_GameObject.GetInstanceID(); }
    // Sets the back reference only (the game object's list is not touched).
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject.Set(gameObject); }

    // GameObject::SendMessageAny on the game object; nothing when detached.
    void SendMessage(const MessageIdentifier& message, MessageData& data);

private:
    LazyPPtr<GameObject> m_GameObject;
};
} // namespace Kelto
