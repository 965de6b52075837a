#pragma once
// Script-field serialization: a script component's managed instance is
// transferred, after the component's own fields, by running its class's
// command list for the visitor. Which fields take part and how each is
// transferred is decided once per script class and visitor; the four lists
// (read, write, type tree, remap) are built together on first use and kept
// in the class's ScriptAssetCache, which frees them with itself.
//
// Thread: the lists may be built on a loading thread (installed by
// compare-and-swap; the loser frees its copy) and are read without locks;
// a transfer runs on the thread of its visitor, attached to the runtime.

#include "Runtime/Scripting/ScriptSerialization/SerializationCommand.h"

class ScriptAssetCache;
class SerializationCommandCache;

// Runs klass's command list for visitor V against instance. cache may be null:
// a temporary list is built for this call alone. V is one of TypeTreeTransfer,
// StreamReadTransfer, StreamWriteTransfer, PPtrRemapTransfer.
template<class V>
void TransferScriptInstance(V& visitor, ScriptingObjectPtr instance, ScriptingClass* klass, ScriptAssetCache* cache);

// The cached list of key for cache's class, building all four on first use;
// null for a null cache or an unknown key.
const SerializationCommandList* GetSerializationCommands(ScriptAssetCache* cache, ScriptSerializationKey key);

// Frees a command cache and its lists (null: nothing).
void DestroySerializationCommandCache(SerializationCommandCache* commands);
