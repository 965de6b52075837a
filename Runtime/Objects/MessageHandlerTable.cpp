/*
 * Numbers the messages, collects handlers per class and turns them into a bit matrix that senders
 * test before dispatching. InitializeMessageHandlers creates the table and a separate registration
 * state; the register functions fill that state, and BuildMessageHandlers merges it along the
 * class hierarchy and moves the result into the table. SendMessageToObject then tests the bit and
 * calls through the class's record. Identifiers have to be registered before initialisation,
 * because their indices are used as slots when handlers are recorded.
 */
#include "Runtime/Objects/MessageHandlerTable.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Messages_Local.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>

namespace
{
struct RegistrationState
{
    std::vector<MessageForwarder> forwarders; // by class ID
    int32_t highestComponentClassID = -1;     // computed on first use
};

MessageHandlerTable* s_Table = nullptr;
RegistrationState* s_Registration = nullptr;
// Returned by reference for unknown indices, so it has to exist independently of the table. Its
// name is null and its index is -1.
const MessageIdentifier s_NoMessage;

// Returns a reference into a vector that a later call may resize, so use it at once and do not
// keep it.
MessageForwarder& GetRegistrationRecord(int32_t classID)
{
    RegistrationState& state = *s_Registration;
    if (state.highestComponentClassID < 0)
    {
        std::vector<int32_t> components;
        FindAllDerivedClasses(ClassID::Component, components, false);
        // Taking the last entry as the highest ID relies on the list being in ascending order.
        // With no components the result is 0, which also stops the search from running again.
        state.highestComponentClassID = components.empty() ? 0 : components.back();
    }
    // Sizing for the highest component ID at once avoids regrowth: with 200 as the highest,
    // registering class 54 creates 201 records. A larger class ID still grows the vector.
    const size_t needed = static_cast<size_t>(std::max(classID, state.highestComponentClassID)) + 1;
    if (state.forwarders.size() < needed)
        state.forwarders.resize(needed);
    return state.forwarders[static_cast<size_t>(classID)];
}

bool CanRegister(int32_t classID)
{
    if (!s_Registration)
    {
        ErrorString(FormatString("Message handler for class %d registered before InitializeMessageHandlers", classID));
        return false;
    }
    // A negative class ID is refused without a log entry.
    return classID >= 0;
}
} // namespace

void MessageHandlerTable::AssignMessageIndices()
{
    m_Messages.clear();
    m_NameToIndex.clear();
    const std::map<std::string, MessageIdentifier> byName = CollectMessageIdentifiers(false);
    for (const auto& [name, identifier] : byName)
    {
        // The map iterates in name order, so the index depends on the set of names and not on
        // registration order: B registered before A still gives A 0 and B 1.
        const int32_t index = static_cast<int32_t>(m_Messages.size());
        m_Messages.push_back(identifier);
        m_Messages.back().messageIndex = index;
        m_NameToIndex.emplace(name, index);
    }
    // The map holds copies, one per name. This second pass writes the index back into the
    // registered identifiers themselves, including duplicates of a name, since senders and
    // registrations read it from there.
    size_t count = 0;
    MessageIdentifier* const* list = GetMessageIdentifierList(count);
    for (size_t i = 0; i < count; ++i)
    {
        MessageIdentifier& identifier = *list[i];
        if (!identifier.name)
            continue;
        const auto it = m_NameToIndex.find(identifier.name);
        if (it != m_NameToIndex.end())
            identifier.messageIndex = it->second;
    }
    m_MessageCount = static_cast<int32_t>(m_Messages.size());
}

void MessageHandlerTable::BuildMessageSupportMatrix(std::vector<MessageForwarder>&& forwarders)
{
    m_Forwarders = std::move(forwarders);
    m_ClassCount = static_cast<int32_t>(m_Forwarders.size());
    m_MessageCount = static_cast<int32_t>(m_NameToIndex.size());
    const size_t bits = static_cast<size_t>(m_ClassCount) * static_cast<size_t>(m_MessageCount);
    // Rounds up to whole 64-bit words: 3 classes and 50 messages need 150 bits, and (150 + 63) /
    // 64 gives 3 words.
    m_SupportBits.assign((bits + 63) / 64, 0);

    for (int32_t classID = 0; classID < m_ClassCount; ++classID)
    {
        const MessageForwarder& forwarder = m_Forwarders[static_cast<size_t>(classID)];
        for (int32_t index = 0; index < m_MessageCount; ++index)
        {
            const MessageIdentifier& message = m_Messages[static_cast<size_t>(index)];
            if (!forwarder.HasMessageCallback(message))
                continue;
            const int32_t handlerType = forwarder.GetParameterType(index);
            // A slot without a specific handler reports type 0, so messages served by the generic
            // handler pass as well. A handler registered with 100000 for a message of type 100001
            // fails the test and its class is never sent that message.
            if (index >= forwarder.GetHandlerTableSize() || handlerType == 0 || handlerType == message.parameterType)
            {
                // The layout has to match HasMessageCallback in the header. With 3 classes, class
                // 2 and message 30 give bit 2 + 30 * 3 = 92, which is bit 28 of word 1.
                const size_t bit = static_cast<size_t>(classID) + static_cast<size_t>(index) * m_ClassCount;
                m_SupportBits[bit >> 6] |= uint64_t(1) << (bit & 63);
            }
            else
            {
                ErrorString(FormatString("The message: %s in the class with classID: %d uses a parameter type that "
                                         "is different from the message's parameter type: %d != %d.",
                                         message.name, classID, handlerType, message.parameterType));
            }
        }
    }
    m_Built = true;
}

void MessageHandlerTable::HandleMessage(Object* receiver, int32_t classID, int32_t messageIndex,
                                        MessageData& data) const
{
    if (const MessageForwarder* forwarder = GetForwarder(classID))
        forwarder->HandleMessage(receiver, messageIndex, data);
}

bool MessageHandlerTable::WillHandleMessage(Object* receiver, int32_t classID, int32_t messageIndex) const
{
    const MessageForwarder* forwarder = GetForwarder(classID);
    if (!forwarder || messageIndex < 0 || messageIndex >= GetMessageCount())
        return false;
    // This is a query with nothing being sent, so the generic handler's test gets an argument of
    // type 0.
    MessageData empty;
    return forwarder->WillHandleMessage(receiver, m_Messages[static_cast<size_t>(messageIndex)], empty);
}

const MessageIdentifier& MessageHandlerTable::GetMessageIdentifier(int32_t messageIndex) const
{
    if (messageIndex < 0 || messageIndex >= GetMessageCount())
        return s_NoMessage;
    return m_Messages[static_cast<size_t>(messageIndex)];
}

int32_t MessageHandlerTable::GetMessageIndex(const std::string& name) const
{
    const auto it = m_NameToIndex.find(name);
    return it != m_NameToIndex.end() ? it->second : -1;
}

// The pointer refers into the table's own vector and is valid until the next build or clean-up.
const MessageForwarder* MessageHandlerTable::GetForwarder(int32_t classID) const
{
    if (classID < 0 || classID >= static_cast<int32_t>(m_Forwarders.size()))
        return nullptr;
    return &m_Forwarders[static_cast<size_t>(classID)];
}

void InitializeMessageHandlers()
{
    // Dropping the previous state first makes a repeated call start over, with all earlier
    // registrations gone.
    CleanupMessageHandlers();
    s_Table = KELTO_NEW(MessageHandlerTable, kMemBaseObject)();
    s_Registration = KELTO_NEW(RegistrationState, kMemBaseObject)();
    s_Table->AssignMessageIndices();
}

void RegisterMessageHandler(int32_t classID, const MessageIdentifier& identifier, MessageHandler handler,
                            int32_t parameterType)
{
    if (!CanRegister(classID))
        return;
    // The index is read now, not at build time. An identifier that is still at -1 is ignored by
    // the record, so its handler is lost without a message.
    GetRegistrationRecord(classID).RegisterMessageCallback(identifier.messageIndex, handler, parameterType);
}

void RegisterAllMessagesHandler(int32_t classID, MessageHandler handler, MessageCanHandleTest canHandle)
{
    if (!CanRegister(classID))
        return;
    GetRegistrationRecord(classID).SetGenericHandler(handler, canHandle);
}

void BuildMessageHandlers()
{
    if (!s_Table || !s_Registration)
    {
        ErrorString("BuildMessageHandlers called before InitializeMessageHandlers");
        return;
    }
    std::vector<int32_t> classes;
    FindAllDerivedClasses(ClassID::Object, classes, false);
    // Class IDs index the merged records directly, so the size is the last (highest) ID plus one,
    // and IDs without a class leave empty records.
    const size_t classCount = classes.empty() ? 1 : static_cast<size_t>(classes.back()) + 1;

    // Each class merges its bases' own registrations, nearest first, so the
    // nearest registration of a message wins.
    const std::vector<MessageForwarder> registered = s_Registration->forwarders;
    std::vector<MessageForwarder> merged(classCount);
    for (size_t i = 0; i < registered.size() && i < classCount; ++i)
        merged[i] = registered[i];
    for (int32_t classID : classes)
    {
        MessageForwarder& record = merged[static_cast<size_t>(classID)];
        // Bases are read from the unmerged copy, so the order of the classes does not matter. If C
        // derives from B and B from A, and both bases handle a message, C takes B's handler. The
        // walk stops before Object, so handlers registered for Object itself are not inherited.
        for (int32_t base = GetSuperClassID(classID); base != ClassID::Object; base = GetSuperClassID(base))
        {
            if (static_cast<size_t>(base) < registered.size())
                record.AddBaseClass(registered[static_cast<size_t>(base)]);
        }
    }
    s_Table->BuildMessageSupportMatrix(std::move(merged));
    // A second build would see just what was registered since this one and would replace the
    // table's records with it.
    s_Registration->forwarders.clear();
}

void CleanupMessageHandlers()
{
    KELTO_DELETE(s_Table, kMemBaseObject);
    // The null pointers make later sends and name lookups take their fallback paths instead of
    // reading freed memory.
    s_Table = nullptr;
    KELTO_DELETE(s_Registration, kMemBaseObject);
    s_Registration = nullptr;
}

MessageHandlerTable* GetMessageHandlerTable() { return s_Table; }

const char* GetMessageName(int32_t messageIndex)
{
    const char* name = GetMessageIdentifierByIndex(messageIndex).name;
    return name ? name : "";
}

int32_t GetMessageParameterType(int32_t messageIndex)
{
    return GetMessageIdentifierByIndex(messageIndex).parameterType;
}

const MessageIdentifier& GetMessageIdentifierByIndex(int32_t messageIndex)
{
    return s_Table ? s_Table->GetMessageIdentifier(messageIndex) : s_NoMessage;
}

void SendMessageToObject(Object& object, const MessageIdentifier& identifier, MessageData& data)
{
    const MessageHandlerTable* table = s_Table;
    const int32_t classID = object.GetClassID();
    // An unnumbered identifier has index -1, which the unsigned comparison in HasMessageCallback
    // turns into 4294967295 and so rejects. Before the build the class count is 0, so nothing
    // passes.
    if (!table || !table->HasMessageCallback(classID, identifier.messageIndex))
        return;
    table->HandleMessage(&object, classID, identifier.messageIndex, data);
}
