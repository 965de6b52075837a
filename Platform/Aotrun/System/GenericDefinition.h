#pragma once
// Open generic classes of the core library ("Dictionary`2", "Queue`1"),
// which the closed instances (Dictionary<K,V> for some K, V) link to.

#include "Platform/Aotrun/RtTypes.h"

namespace Aotrun
{
// The definition nameSpace.name in "mscorlib", made on first request.
RtClass* CoreGenericDefinition(const char* nameSpace, const char* name);
} // namespace Aotrun
