/*
 * Keeps one class's handlers in two parallel tables, so a message index finds both the handler and
 * its type code. Registration grows the tables, and AddBaseClass then fills the gaps from base
 * classes. Dispatch and the two support queries start with GetHandler and turn to the generic
 * handler when it returns null.
 */
#include "Runtime/Objects/MessageForwarder.h"

void MessageForwarder::RegisterMessageCallback(int32_t messageIndex, MessageHandler handler, int32_t parameterType)
{
    if (messageIndex < 0)
        return; // an identifier that is not numbered has no slot
    const size_t needed = static_cast<size_t>(messageIndex) + 1;
    if (m_Handlers.size() < needed)
    {
        m_Handlers.resize(needed, nullptr);
        m_ParameterTypes.resize(needed, 0);
    }
    // Registering the same index again replaces the earlier handler and its type code.
    m_Handlers[static_cast<size_t>(messageIndex)] = handler;
    m_ParameterTypes[static_cast<size_t>(messageIndex)] = parameterType;
}

void MessageForwarder::SetGenericHandler(MessageHandler handler, MessageCanHandleTest canHandle)
{
    m_GenericHandler = handler;
    m_CanHandle = canHandle;
}

void MessageForwarder::AddBaseClass(const MessageForwarder& base)
{
    if (m_Handlers.size() < base.m_Handlers.size())
    {
        m_Handlers.resize(base.m_Handlers.size(), nullptr);
        m_ParameterTypes.resize(base.m_Handlers.size(), 0);
    }
    for (size_t i = 0; i < base.m_Handlers.size(); ++i)
    {
        // Filled slots are never overwritten, so the caller has to merge the nearest base first
        // for it to win over more distant ones.
        if (!m_Handlers[i] && base.m_Handlers[i])
        {
            m_Handlers[i] = base.m_Handlers[i];
            m_ParameterTypes[i] = base.m_ParameterTypes[i];
        }
    }
    // The handler and its test move as a pair, so a class's own generic handler is never combined
    // with a base's test.
    if (!m_GenericHandler)
    {
        m_GenericHandler = base.m_GenericHandler;
        m_CanHandle = base.m_CanHandle;
    }
}

MessageHandler MessageForwarder::GetHandler(int32_t messageIndex) const
{
    if (messageIndex < 0 || static_cast<size_t>(messageIndex) >= m_Handlers.size())
        return nullptr;
    return m_Handlers[static_cast<size_t>(messageIndex)];
}

int32_t MessageForwarder::GetParameterType(int32_t messageIndex) const
{
    if (messageIndex < 0 || static_cast<size_t>(messageIndex) >= m_ParameterTypes.size())
        return 0;
    return m_ParameterTypes[static_cast<size_t>(messageIndex)];
}

void MessageForwarder::HandleMessage(Object* receiver, int32_t messageIndex, MessageData& data) const
{
    // Options are not looked at here; the support bit is what keeps engine-only messages away from
    // the generic handler.
    if (MessageHandler handler = GetHandler(messageIndex))
        handler(receiver, messageIndex, data);
    else if (m_GenericHandler)
        m_GenericHandler(receiver, messageIndex, data);
}

bool MessageForwarder::HasMessageCallback(const MessageIdentifier& identifier) const
{
    if (GetHandler(identifier.messageIndex))
        return true;
    if (m_GenericHandler)
        return (identifier.options & MessageIdentifier::kSendToScripts) != 0;
    return false;
}

bool MessageForwarder::WillHandleMessage(Object* receiver, const MessageIdentifier& identifier,
                                         MessageData& data) const
{
    if (GetHandler(identifier.messageIndex))
        return true;
    if (!m_GenericHandler || (identifier.options & MessageIdentifier::kSendToScripts) == 0)
        return false;
    // A generic handler without a test accepts every message that goes to scripts.
    return m_CanHandle ? m_CanHandle(receiver, identifier.messageIndex, data) : true;
}
