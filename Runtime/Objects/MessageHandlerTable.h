#pragma once
// The message table: every numbered message (by index and by name), the
// handler records of every class after inheritance, and the class x message
// support bit matrix that lets a sender skip a receiver whose class does not
// handle a message with one bit test.
//
// Start-up order (main thread): RegisterAllClasses; InitializeMessageHandlers
// (numbers the messages); the class initialise hooks, which call
// RegisterMessageHandler / RegisterAllMessagesHandler; at graphics start-up the
// class post-initialise hooks, then BuildMessageHandlers. From then on messages
// can be sent; before it every support test answers false and sends do nothing.
// GameObject's class clean-up hook frees everything (CleanupMessageHandlers).
//
// Thread: main thread only; the table is read-only after BuildMessageHandlers.

#include "Runtime/Objects/MessageForwarder.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class MessageHandlerTable
{
public:
    // Numbers the registered identifiers that have no kDontNumber option in
    // byte-wise order of their names (conflicting definitions are logged; the
    // first one wins) and writes the index into every identifier of that name.
    void AssignMessageIndices();
    // Takes the per-class records (index = class ID) and builds the support
    // matrix. A handler whose parameter type code differs from the message's
    // (and is not 0) logs an error and gets no support bit.
    void BuildMessageSupportMatrix(std::vector<MessageForwarder>&& forwarders);

    bool IsBuilt() const { return m_Built; }
    // The support bit of (class, message); false outside the matrix.
    bool HasMessageCallback(int32_t classID, int32_t messageIndex) const
    {
        if (static_cast<uint32_t>(classID) >= static_cast<uint32_t>(m_ClassCount) ||
            static_cast<uint32_t>(messageIndex) >= static_cast<uint32_t>(m_MessageCount))
            return false;
        const size_t bit = static_cast<size_t>(classID) + static_cast<size_t>(messageIndex) * m_ClassCount;
        return (m_SupportBits[bit >> 6] >> (bit & 63)) & 1u;
    }
    // Dispatches to the class's record. The caller has checked the bit.
    void HandleMessage(Object* receiver, int32_t classID, int32_t messageIndex, MessageData& data) const;
    // The class record's answer (a specific handler, or the generic
    // handler's test); false for classes and messages outside the table.
    bool WillHandleMessage(Object* receiver, int32_t classID, int32_t messageIndex) const;

    int32_t GetClassCount() const { return m_ClassCount; }
    int32_t GetMessageCount() const { return static_cast<int32_t>(m_Messages.size()); }
    // The numbered message of an index (a copy of its first definition); an
    // identifier with no name for indices outside the table.
    const MessageIdentifier& GetMessageIdentifier(int32_t messageIndex) const;
    // -1 for names that are not numbered.
    int32_t GetMessageIndex(const std::string& name) const;
    // Null for classes outside the table (and before the build).
    const MessageForwarder* GetForwarder(int32_t classID) const;

private:
    std::vector<uint64_t> m_SupportBits;
    std::vector<MessageForwarder> m_Forwarders;
    int32_t m_ClassCount = 0;
    int32_t m_MessageCount = 0;
    std::vector<MessageIdentifier> m_Messages;
    std::map<std::string, int32_t> m_NameToIndex;
    bool m_Built = false;
};

// Creates the empty table and registration list and numbers the messages.
void InitializeMessageHandlers();
// Records a class's handler for a message. parameterType: the type code the
// handler expects, or 0 for any. Call between InitializeMessageHandlers and
// BuildMessageHandlers (class initialise hooks).
void RegisterMessageHandler(int32_t classID, const MessageIdentifier& identifier, MessageHandler handler,
                            int32_t parameterType);
// Records a class's generic handler (only script behaviours have one).
void RegisterAllMessagesHandler(int32_t classID, MessageHandler handler, MessageCanHandleTest canHandle);
// Merges every registered class's record with its bases' (nearest base wins),
// builds the support matrix and empties the registration list.
void BuildMessageHandlers();
// Frees the table and the registration list (GameObject's clean-up hook).
void CleanupMessageHandlers();

// The table; null before InitializeMessageHandlers and after clean-up.
MessageHandlerTable* GetMessageHandlerTable();

// Reads of the numbered messages (the scripting bridge builds its per-script
// method tables from them): "" / 0 / an empty identifier outside the table.
const char* GetMessageName(int32_t messageIndex);
int32_t GetMessageParameterType(int32_t messageIndex);
const MessageIdentifier& GetMessageIdentifierByIndex(int32_t messageIndex);

// Delivers a message to one object when its class handles it.
void SendMessageToObject(Object& object, const MessageIdentifier& identifier, MessageData& data);

// A MessageHandler that calls a member function void T::Method(MessageData&):
//     RegisterMessageHandler(T::kClassID, kOnLayersChanged, &MemberMessageHandler<&T::OnLayersChanged>, 0);
template<class>
struct MemberMessageHandlerClass;
template<class T>
struct MemberMessageHandlerClass<void (T::*)(MessageData&)>
{
    using Type = T;
};
template<auto Method>
void MemberMessageHandler(Object* receiver, int32_t, MessageData& data)
{
    using Receiver = typename MemberMessageHandlerClass<decltype(Method)>::Type;
    (static_cast<Receiver*>(receiver)->*Method)(data);
}
