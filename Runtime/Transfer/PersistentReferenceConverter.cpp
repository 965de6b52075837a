/*
 * Keeps one process-wide converter pointer; the release store pairs with the acquire load, so
 * readers see a fully built converter.
 */
#include "Runtime/Transfer/PersistentReferenceConverter.h"

#include <atomic>

namespace
{
std::atomic<PersistentReferenceConverter*> s_Converter{nullptr};
}

void SetPersistentReferenceConverter(PersistentReferenceConverter* converter)
{
    s_Converter.store(converter, std::memory_order_release);
}

PersistentReferenceConverter* GetPersistentReferenceConverter() { return s_Converter.load(std::memory_order_acquire); }
