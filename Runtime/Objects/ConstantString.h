#pragma once
// ConstantString: the immutable, shared name string of game objects and named
// assets. One machine word: either a pointer into the common-string table
// (no allocation) or, tagged with bit 0, a pointer to the characters of a heap
// block that carries a reference count and the label it was allocated with.
// Copies share the block; the last release frees it.
//
// Heap block: an 8-byte header (32-bit reference count, 32-bit memory label),
// then the characters and a NUL; 16-byte aligned.
//
// Threads: reference counts change atomically, so heap strings may be shared
// across threads. The common-string table is only read after start-up.

#include "Runtime/Core/Memory/MemLabel.h"

#include <cstdint>

class ConstantString
{
public:
    // The empty string (the table's entry 0).
    ConstantString() { Init(); }
    ConstantString(const char* text, MemLabel label) { Assign(text, label); }
    ConstantString(const ConstantString& other) { Assign(other); }
    ConstantString(ConstantString&& other) noexcept : m_Word(other.m_Word) { other.m_Word = 0; }
    ConstantString& operator=(const ConstantString& other)
    {
        Assign(other);
        return *this;
    }
    ConstantString& operator=(ConstantString&& other) noexcept;
    ~ConstantString() { Release(); }

    // Releases the current value and becomes the empty string.
    void Init();
    // Text equal to a common-string entry points at the entry; other text is
    // copied into a new block allocated with label. Null is taken as "". The
    // text may be this string's own characters.
    void Assign(const char* text, MemLabel label);
    // Shares the other string (one more reference on a heap block).
    void Assign(const ConstantString& other);
    // Drops this reference (freeing the block on the last one) and leaves the
    // string null; c_str() then gives "".
    void Release();

    // Never null; valid while this string holds its value.
    const char* c_str() const;
    bool IsHeapString() const { return (m_Word & 1u) != 0; }
    // References to the heap block (0 for common strings and null).
    uint32_t GetReferenceCount() const;
    // The label of the heap block (kMemDefault for common strings and null).
    MemLabel GetHeapLabel() const;

    friend bool operator==(const ConstantString& a, const ConstantString& b);

private:
    uintptr_t m_Word = 0;
};

// The common-string table, created with "" and "TextMesh". Initialise and
// clean-up callbacks: strings that point into the table must be released or
// re-assigned before it is destroyed.
void CreateCommonStringTable();
void DestroyCommonStringTable();
