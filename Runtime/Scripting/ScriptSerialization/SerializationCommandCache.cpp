// The per-class cache of the four command lists, and running them.

#include "Runtime/Scripting/ScriptSerialization/ScriptFieldTransfer.h"

#include "Runtime/Scripting/ScriptAssetCache.h"
#include "Runtime/Scripting/ScriptSerialization/ScriptFieldSerialization_Local.h"

#include "Runtime/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

// Builds, publishes and runs the command lists that move one script instance through a visitor.
// TransferScriptInstance picks the visitor's handler table, gets the matching list by the table's
// key, and hands it to RunSerializationCommands, which calls each command's handler with a shared
// context. The lists of a class are built together on first use and installed in its
// ScriptAssetCache by one atomic exchange; from then on they are only read. Handlers for nested
// classes claim their children's commands with TakeSubCommands and run them through
// RunNestedScriptCommands in a context of their own.
class SerializationCommandCache
{
public:
    struct Slot
    {
        ScriptSerializationKey key;
        SerializationCommandList list;
    };
    static constexpr int kSlotCount = 7;

    // Slots below used are filled; Find looks no further. Building fills four of the seven.
    int32_t used = 0;
    Slot slots[kSlotCount];

    // The result points into this cache, so it stays valid just as long as the cache does. An
    // unknown key gives null.
    const SerializationCommandList* Find(ScriptSerializationKey key) const
    {
        for (int32_t i = 0; i < used; ++i)
        {
            if (slots[i].key == key)
                return &slots[i].list;
        }
        return nullptr;
    }
};

namespace
{
// Declared without a body, so using a visitor that has no specialization below fails to compile.
template<class V>
struct ScriptVisitorOf;
template<>
struct ScriptVisitorOf<StreamReadTransfer>
{
    static const ScriptVisitorHandlers& Handlers() { return GetStreamReadScriptHandlers(); }
};
template<>
struct ScriptVisitorOf<StreamWriteTransfer>
{
    static const ScriptVisitorHandlers& Handlers() { return GetStreamWriteScriptHandlers(); }
};
template<>
struct ScriptVisitorOf<TypeTreeTransfer>
{
    static const ScriptVisitorHandlers& Handlers() { return GetTypeTreeScriptHandlers(); }
};
template<>
struct ScriptVisitorOf<PPtrRemapTransfer>
{
    static const ScriptVisitorHandlers& Handlers() { return GetRemapScriptHandlers(); }
};

// The caller owns the result. Each list is stored under its handler table's own key, the same key
// TransferScriptInstance later looks up.
SerializationCommandCache* BuildSerializationCommandCache(ScriptingClass* klass)
{
    auto* commands = new SerializationCommandCache();
    const ScriptVisitorHandlers* const tables[] = {&GetStreamReadScriptHandlers(), &GetStreamWriteScriptHandlers(),
                                                   &GetTypeTreeScriptHandlers(), &GetRemapScriptHandlers()};
    for (const ScriptVisitorHandlers* handlers : tables)
    {
        SerializationCommandCache::Slot& slot = commands->slots[commands->used++];
        slot.key = handlers->key;
        BuildSerializationCommands(klass, 0, *handlers, slot.list, false);
    }
    return commands;
}
} // namespace

// The class is defined in this source file, so code elsewhere that holds just a pointer needs this
// function to delete it.
void DestroySerializationCommandCache(SerializationCommandCache* commands) { delete commands; }

// Null means either no cache or no list under the key. The list belongs to the cache; the caller
// must not delete it.
const SerializationCommandList* GetSerializationCommands(ScriptAssetCache* cache, ScriptSerializationKey key)
{
    if (!cache)
        return nullptr;
    for (;;)
    {
        // The acquire load pairs with the releasing exchange below, so a thread that sees the
        // pointer also sees the finished lists.
        if (SerializationCommandCache* installed = cache->serializationCommands.load(std::memory_order_acquire))
            return installed->Find(key);
        SerializationCommandCache* built = BuildSerializationCommandCache(cache->GetClass());
        SerializationCommandCache* expected = nullptr;
        // Several threads may build at once, but one exchange succeeds. A loser deletes its own
        // copy and loops, and then finds the winner's.
        if (cache->serializationCommands.compare_exchange_strong(expected, built, std::memory_order_acq_rel))
            return built->Find(key);
        DestroySerializationCommandCache(built);
    }
}

void RunSerializationCommands(const SerializationCommand* begin, const SerializationCommand* end,
                              ScriptTransferContext& context)
{
    context.current = begin;
    context.end = end;
    while (context.current < context.end)
    {
        // The cursor moves past the command before its handler runs, so a handler that calls
        // TakeSubCommands starts at its first child. The loop rereads the cursor and so skips what
        // the handler took.
        const SerializationCommand* command = context.current++;
        context.remaining = static_cast<int32_t>(context.end - context.current);
        command->handler(command->descriptor, context);
    }
}

void TakeSubCommands(ScriptTransferContext& context, int32_t count, const SerializationCommand*& begin,
                     const SerializationCommand*& end)
{
    // The count is cut to what is left. With 5 commands left and a count of 3, the caller gets
    // those 3 and remaining becomes 2; a count of 9 would give all 5.
    if (count > context.end - context.current)
        count = static_cast<int32_t>(context.end - context.current);
    begin = context.current;
    end = context.current + count;
    context.current = end;
    context.remaining = static_cast<int32_t>(context.end - context.current);
}

void RunNestedScriptCommands(const SerializationCommand* begin, const SerializationCommand* end,
                             const ScriptObjectRef& object, const ScriptTransferContext& outer)
{
    // A separate context keeps the outer cursor, object and array view untouched while the
    // children run; just the visitor is shared.
    ScriptTransferContext nested;
    nested.object = object;
    nested.visitor = outer.visitor;
    RunSerializationCommands(begin, end, nested);
}

template<class V>
void TransferScriptInstance(V& visitor, ScriptingObjectPtr instance, ScriptingClass* klass, ScriptAssetCache* cache)
{
    const ScriptVisitorHandlers& handlers = ScriptVisitorOf<V>::Handlers();
    const SerializationCommandList* list = GetSerializationCommands(cache, handlers.key);
    // Without a cache the list is built for this call alone. It is declared at function scope
    // because the commands are used until the run at the end returns.
    SerializationCommandList temporary;
    if (!cache)
    {
        BuildSerializationCommands(klass, 0, handlers, temporary, false);
        list = &temporary;
    }
    // Reached with null when the cache holds no list for this visitor's key; nothing is
    // transferred then.
    if (!list)
        return;
    ScriptTransferContext context;
    context.object.isObject = 1;
    context.object.base = instance;
    context.object.klass = klass;
    context.visitor = &visitor;
    RunSerializationCommands(list->commands.begin(), list->commands.end(), context);
}

// The template body is in this source file, so each visitor type used elsewhere needs an explicit
// instantiation here.
template void TransferScriptInstance<StreamReadTransfer>(StreamReadTransfer&, ScriptingObjectPtr, ScriptingClass*,
                                                         ScriptAssetCache*);
template void TransferScriptInstance<StreamWriteTransfer>(StreamWriteTransfer&, ScriptingObjectPtr, ScriptingClass*,
                                                          ScriptAssetCache*);
template void TransferScriptInstance<TypeTreeTransfer>(TypeTreeTransfer&, ScriptingObjectPtr, ScriptingClass*,
                                                       ScriptAssetCache*);
template void TransferScriptInstance<PPtrRemapTransfer>(PPtrRemapTransfer&, ScriptingObjectPtr, ScriptingClass*,
                                                        ScriptAssetCache*);
