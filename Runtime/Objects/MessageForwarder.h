#pragma once
// MessageForwarder: one class's message handlers, indexed by message index
// (MessageIdentifier::messageIndex), with the parameter type code each handler
// expects, and an optional generic handler (script behaviours) that takes
// every message it has no specific handler for.
//
// Thread: filled on the main thread during start-up, read-only afterwards.

#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/ObjectsFwd.h"

#include "Runtime/Core/Memory/StlAllocator.h"

#include <cstdint>
#include <vector>

// A handler: (receiver, message index, argument).
using MessageHandler = void (*)(Object* receiver, int32_t messageIndex, MessageData& data);
// A generic handler's test: whether the receiver (its script) has a method
// for the message. Called with an empty MessageData.
using MessageCanHandleTest = bool (*)(Object* receiver, int32_t messageIndex, MessageData& data);

class MessageForwarder
{
public:
    // Grows both tables to index + 1 (new entries null and 0) and stores the
    // handler and its parameter type code (0: any).
    void RegisterMessageCallback(int32_t messageIndex, MessageHandler handler, int32_t parameterType);
    void SetGenericHandler(MessageHandler handler, MessageCanHandleTest canHandle);
    // Inherits from a base class's record: every index without a handler of
    // this class takes the base's handler and type code; without a generic
    // handler this class takes the base's (with its test).
    void AddBaseClass(const MessageForwarder& base);

    // Calls the specific handler for the index, else the generic handler. The
    // caller has checked the support bit.
    void HandleMessage(Object* receiver, int32_t messageIndex, MessageData& data) const;
    // A specific handler exists; else, with a generic handler, whether the
    // message goes to scripts; else false.
    bool HasMessageCallback(const MessageIdentifier& identifier) const;
    // A specific handler exists; else false without a generic handler or for
    // a message that does not go to scripts; else the generic handler's test.
    bool WillHandleMessage(Object* receiver, const MessageIdentifier& identifier, MessageData& data) const;

    // Null / 0 beyond the table.
    MessageHandler GetHandler(int32_t messageIndex) const;
    int32_t GetParameterType(int32_t messageIndex) const;
    int32_t GetHandlerTableSize() const { return static_cast<int32_t>(m_Handlers.size()); }
    MessageHandler GetGenericHandler() const { return m_GenericHandler; }

private:
    std::vector<MessageHandler, StlAllocator<MessageHandler, kMemBaseObject>> m_Handlers;
    std::vector<int32_t, StlAllocator<int32_t, kMemBaseObject>> m_ParameterTypes;
    MessageHandler m_GenericHandler = nullptr;
    MessageCanHandleTest m_CanHandle = nullptr;
};
