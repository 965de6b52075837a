/*
 * Forwards naming and messages to the game object behind m_GameObject, and copes with a detached
 * component by doing nothing or by answering with the class name. Waking resolves that reference,
 * while the consistency check repairs the other direction of the link, the game object's own list.
 * The remaining virtual handlers are empty defaults for derived classes.
 */
#include "Runtime/Objects/Component.h"

#include "Runtime/Objects/ObjectTransferFlags.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include "Runtime/Transfer/TransferFunctions.h"

namespace Kelto
{
KELTO_IMPLEMENT_OBJECT(Component)

Component::Component(MemLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

Component::~Component() = default;

void Component::AwakeAfterLoad(AwakeMode) { m_GameObject.Resolve(); }

void Component::CheckConsistency()
{
    GameObject* gameObject = m_GameObject.Resolve();
    // A detached component has nothing to repair, and an index of 0 or more means the list already
    // holds it. What gets past here is a link that exists on the component's side alone.
    if (!gameObject || gameObject->GetComponentIndex(this) >= 0)
        return;
    ErrorStringObject(FormatString("CheckConsistency: GameObject does not reference component %s. Fixing.",
                                   GetClassName().c_str()),
                      gameObject->GetInstanceID());
    gameObject->AddComponentInternal(*this);
}

const char* Component::GetName() const
{
    if (const GameObject* gameObject = m_GameObject.Resolve())
        return gameObject->GetName();
    return GetClassName().c_str();
}

void Component::SetName(const char* name)
{
    if (GameObject* gameObject = m_GameObject.Resolve())
        gameObject->SetName(name);
}

uint32_t Component::GetSupportedMessages() { return 0; }
void Component::SupportedMessagesDidChange(uint32_t) {}
void Component::WillDestroyComponent() {}
void Component::Deactivate(int32_t) {}

void Component::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* gameObject = m_GameObject.Resolve())
        gameObject->SendMessageAny(message, data);
}

template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    // The base class's data goes first, so the game object reference follows it in the transferred
    // data.
    Super::Transfer(transfer);
    // Cloning links the copies itself.
    if (!transfer.IsCloningObject())
        transfer.Transfer(m_GameObject, "m_GameObject", kMetaObjectLink | kMetaStrongReference | kMetaHidden);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Component)
} // namespace Kelto
