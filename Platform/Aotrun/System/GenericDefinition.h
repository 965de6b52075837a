#pragma once
// Open generic classes ("Dictionary`2", "CachedListenerCall`1"), which the
// closed instances (Dictionary<K,V> for some K, V) link to.

#include "Platform/Aotrun/RtTypes.h"

namespace Aotrun
{
// The definition nameSpace.name (with its arity: "Holder`1") in the image,
// made on first request and findable by name there.
RtClass* GenericDefinition(const char* imageName, const char* nameSpace, const char* name);
// The same in "mscorlib".
RtClass* CoreGenericDefinition(const char* nameSpace, const char* name);
} // namespace Aotrun
