#pragma once
// One cache of downloaded asset bundles as the engine describes it: its
// name, the bytes its entries take, and when it expires (seconds since the
// epoch). The record the caching interface hands to scripts.

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
struct CacheIndex
{
    KELTO_VALUE_STRUCT(CacheIndex)
    KELTO_FIELD(public, Aotrun::Ref<System::String>, name);
    KELTO_FIELD(public, int32_t, bytesUsed);
    KELTO_FIELD(public, int32_t, expires);
};
static_assert(sizeof(CacheIndex) == 16);
} // namespace KeltoEngine
