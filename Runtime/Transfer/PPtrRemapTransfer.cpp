/*
 * Hands each reference to the functor together with the flags gathered from its enclosing fields.
 * Pushes and pops must pair up, since the top of the stack is what the next reference is given.
 */
#include "Runtime/Transfer/PPtrRemapTransfer.h"

#include "Runtime/Transfer/GenerateIDFunctor.h"

#include "Runtime/Core/Memory/Memory.h"

#include <cassert>
#include <cstring>

PPtrRemapTransfer::PPtrRemapTransfer(uint32_t flags, bool storeBack, GenerateIDFunctor* functor)
    : TransferBase(flags), m_Functor(functor), m_StoreBack(storeBack)
{
    m_Stack[m_Depth++] = 0;
}

PPtrRemapTransfer::~PPtrRemapTransfer()
{
    if (m_Stack != m_InlineStack)
        KELTO_FREE(kMemTempAlloc, m_Stack);
}

void PPtrRemapTransfer::PushMetaFlag(uint32_t flags)
{
    if (m_Depth == m_Capacity)
    {
        const int capacity = m_Capacity * 2;
        uint32_t* grown = static_cast<uint32_t*>(KELTO_MALLOC(kMemTempAlloc, capacity * sizeof(uint32_t)));
        std::memcpy(grown, m_Stack, m_Depth * sizeof(uint32_t));
        // The inline array is part of the object, so only an earlier heap stack is freed.
        if (m_Stack != m_InlineStack)
            KELTO_FREE(kMemTempAlloc, m_Stack);
        m_Stack = grown;
        m_Capacity = capacity;
    }
    m_CurrentMetaFlags = flags | m_CurrentMetaFlags;
    // Entries hold accumulated flags, so a pop needs no recomputing: pushing 1 then 2 stacks 0, 1,
    // 3, and popping makes 1 current again.
    m_Stack[m_Depth++] = m_CurrentMetaFlags;
}

void PPtrRemapTransfer::PopMetaFlag()
{
    // The bottom 0 is never popped.
    assert(m_Depth > 1);
    if (m_Depth > 1)
        --m_Depth;
    m_CurrentMetaFlags = m_Stack[m_Depth - 1];
}

void PPtrRemapTransfer::TransferPPtr(int32_t& instanceID)
{
    assert(m_Functor);
    if (!m_Functor)
        return;
    const int32_t remapped = m_Functor->GenerateInstanceID(instanceID, m_CurrentMetaFlags);
    if (m_StoreBack)
        instanceID = remapped;
}
