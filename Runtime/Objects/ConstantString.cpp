/*
 * Keeps a string in a single word whose bit 0 tells two kinds apart. With the bit clear it points
 * to uncounted characters, a common table entry or the static empty text; with it set, to
 * characters in a heap block that copies share by reference count. A zero word reads as the empty
 * string. The common table must outlive the reading of strings that point into it.
 */
#include "Runtime/Objects/ConstantString.h"

#include "Runtime/Objects/LabelledAllocator.h"

#include "Runtime/Core/Memory/Memory.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// A 32-bit count: a 16-bit count wrapped after 65536 copies and freed a
// string that was still in use.
struct HeapHeader
{
    std::atomic<uint32_t> referenceCount;
    // Kept in the block so that the last release can free it under the label it was allocated
    // with.
    uint32_t label;
};
constexpr size_t kHeaderBytes = sizeof(HeapHeader);
static_assert(kHeaderBytes == 8, "heap block header is two 32-bit words");
static_assert(std::atomic<uint32_t>::is_always_lock_free, "reference counts must be lock-free");

struct CommonStringTable
{
    std::vector<char*, LabelledAllocator<char*, kMemDynamicArray>> entries;
};

CommonStringTable* s_Table = nullptr;
// Used while no table exists; aligned so that bit 0 of its address is clear.
alignas(16) const char kEmptyText[1] = "";
// The empty string must stay first, because EmptyWord takes entry 0.
const char* const kInitialCommonStrings[] = {"", "TextMesh"};

// Undoes the tagging in Assign. A block at 0x1000 has its characters at 0x1008 and the word
// 0x1009; clearing bit 0 and stepping back 8 bytes gives 0x1000 again.
HeapHeader* HeaderOf(uintptr_t word)
{
    return reinterpret_cast<HeapHeader*>((word & ~uintptr_t(1)) - kHeaderBytes);
}

const char* FindCommonString(const char* text)
{
    if (!s_Table)
        return text[0] == '\0' ? kEmptyText : nullptr;
    for (const char* entry : s_Table->entries)
    {
        if (std::strcmp(entry, text) == 0)
            return entry;
    }
    return nullptr;
}

uintptr_t EmptyWord()
{
    return reinterpret_cast<uintptr_t>(s_Table ? s_Table->entries[0] : kEmptyText);
}
} // namespace

ConstantString& ConstantString::operator=(ConstantString&& other) noexcept
{
    // Without this test a self-move would release the string and end up empty. Otherwise the
    // reference changes hands and the count stays the same.
    if (this != &other)
    {
        Release();
        m_Word = other.m_Word;
        other.m_Word = 0;
    }
    return *this;
}

void ConstantString::Init()
{
    Release();
    m_Word = EmptyWord();
}

void ConstantString::Assign(const char* text, MemLabel label)
{
    if (!text)
        text = "";
    // The new value is made before the old one is released: text may be our
    // own characters.
    uintptr_t word = 0;
    if (const char* common = FindCommonString(text))
        word = reinterpret_cast<uintptr_t>(common);
    else
    {
        const size_t length = std::strlen(text);
        char* block = static_cast<char*>(KELTO_MALLOC_ALIGNED(label, kHeaderBytes + length + 1, 16));
        // If the allocation fails, the string becomes empty and no error is reported.
        if (block)
        {
            new (block) HeapHeader{{1}, static_cast<uint32_t>(label)};
            std::memcpy(block + kHeaderBytes, text, length + 1);
            word = reinterpret_cast<uintptr_t>(block + kHeaderBytes) | 1u;
        }
        else
            word = EmptyWord();
    }
    Release();
    m_Word = word;
}

void ConstantString::Assign(const ConstantString& other)
{
    if (other.m_Word == m_Word)
        return;
    if (other.IsHeapString())
        HeaderOf(other.m_Word)->referenceCount.fetch_add(1, std::memory_order_seq_cst);
    const uintptr_t word = other.m_Word;
    Release();
    m_Word = word;
}

void ConstantString::Release()
{
    if (IsHeapString())
    {
        HeapHeader* header = HeaderOf(m_Word);
        // fetch_sub returns the count from before the decrement, so 1 means this was the last
        // reference.
        if (header->referenceCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        {
            // Read before the header is destroyed, since the free still needs it.
            const MemLabel label = static_cast<MemLabel>(header->label);
            header->~HeapHeader();
            KELTO_FREE(label, header);
        }
    }
    m_Word = 0;
}

const char* ConstantString::c_str() const
{
    return m_Word ? reinterpret_cast<const char*>(m_Word & ~uintptr_t(1)) : kEmptyText;
}

uint32_t ConstantString::GetReferenceCount() const
{
    return IsHeapString() ? HeaderOf(m_Word)->referenceCount.load(std::memory_order_acquire) : 0;
}

MemLabel ConstantString::GetHeapLabel() const
{
    return IsHeapString() ? static_cast<MemLabel>(HeaderOf(m_Word)->label) : kMemDefault;
}

bool operator==(const ConstantString& a, const ConstantString& b)
{
    // Equal words share their characters. Different words can still hold equal text, as when "abc"
    // was assigned twice from plain characters and made two blocks.
    return a.m_Word == b.m_Word || std::strcmp(a.c_str(), b.c_str()) == 0;
}

void CreateCommonStringTable()
{
    if (s_Table)
        return;
    s_Table = KELTO_NEW(CommonStringTable, kMemString)();
    for (const char* text : kInitialCommonStrings)
    {
        const size_t size = std::strlen(text) + 1;
        char* copy = static_cast<char*>(KELTO_MALLOC(kMemStaticString, size));
        std::memcpy(copy, text, size);
        s_Table->entries.push_back(copy);
    }
}

void DestroyCommonStringTable()
{
    if (!s_Table)
        return;
    for (char* entry : s_Table->entries)
        KELTO_FREE(kMemStaticString, entry);
    KELTO_DELETE(s_Table, kMemString);
    // Lets a later create build a new table; until then empty strings use the static text.
    s_Table = nullptr;
}
