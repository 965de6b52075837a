/*
 * Keeps the process-wide list of registered identifiers and reduces it to one definition per name.
 * The list stores pointers, so numbering can later write indices into the identifiers themselves.
 * CollectMessageIdentifiers returns copies sorted by name and logs definitions that disagree.
 */
#include "Runtime/Objects/MessageIdentifier.h"

#include "Runtime/Objects/Messages_Local.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/StlAllocator.h"

#include <vector>

namespace
{
using IdentifierList = std::vector<MessageIdentifier*, StlAllocator<MessageIdentifier*, kMemBaseObject>>;

IdentifierList* s_Identifiers = nullptr;

bool SameText(const char* a, const char* b)
{
    // Null matches only null; strcmp must not be given a null pointer.
    if (!a || !b)
        return a == b;
    return std::strcmp(a, b) == 0;
}

void LogConflictingDefinition(const std::string& name)
{
    ErrorString("There are conflicting definitions of the message: " + name +
                ". The parameter of one message has to be the same across all definitions of that message.");
}
} // namespace

void RegisterMessageIdentifier(MessageIdentifier& identifier, const char* name, int32_t options,
                               int32_t parameterType, const char* scriptParameterClass)
{
    identifier.name = name;
    identifier.scriptParameterClass = scriptParameterClass;
    // Registering an already numbered identifier again loses its index until the next numbering.
    identifier.messageIndex = -1;
    identifier.parameterType = parameterType;
    identifier.options = options;
    if (!s_Identifiers)
        s_Identifiers = KELTO_NEW(IdentifierList, kMemBaseObject)();
    s_Identifiers->push_back(&identifier);
}

void ReleaseMessageIdentifierList()
{
    KELTO_DELETE(s_Identifiers, kMemBaseObject);
    s_Identifiers = nullptr;
}

// The returned pointer is valid until the next registration, which may reallocate the list, or
// until release.
MessageIdentifier* const* GetMessageIdentifierList(size_t& count)
{
    count = s_Identifiers ? s_Identifiers->size() : 0;
    return count != 0 ? s_Identifiers->data() : nullptr;
}

std::map<std::string, MessageIdentifier> CollectMessageIdentifiers(bool dontNumber)
{
    std::map<std::string, MessageIdentifier> byName;
    if (!s_Identifiers)
        return byName;
    for (const MessageIdentifier* identifier : *s_Identifiers)
    {
        const bool notNumbered = (identifier->options & MessageIdentifier::kDontNumber) != 0;
        if (notNumbered != dontNumber || !identifier->name)
            continue;
        // The first definition stays and later ones are just compared with it. If a name is
        // registered with type 100000 and then 100002, the map keeps 100000 and an error is
        // logged.
        const auto [it, inserted] = byName.try_emplace(identifier->name, *identifier);
        if (inserted)
            continue;
        const MessageIdentifier& first = it->second;
        if (first.parameterType != identifier->parameterType)
            LogConflictingDefinition(it->first);
        if (!SameText(first.scriptParameterClass, identifier->scriptParameterClass))
            LogConflictingDefinition(it->first);
        if (first.options != identifier->options)
            ErrorString("There are conflicting options of the message: " + it->first);
    }
    return byName;
}
