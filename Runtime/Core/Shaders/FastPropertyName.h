#pragma once
// Shader property names as 32-bit ids, so that materials, property sheets,
// renderers and the graphics device look properties up by integer. Bits 31-30
// of an id give its kind, bits 29-0 its index:
//   00 a name registered by Init (in order of first registration, from 0),
//   01 a built-in vector, 10 a built-in matrix, 11 a built-in texture (the
//   index is the position in the graphics layer's built-in list).
// -1 means not initialised. Ids stay valid until ReleasePropertyNames and are
// never reused; registered ids depend on the order names are first seen and
// are never stored.
//
// Main thread only: the registry is not guarded.

#include <cstdint>

struct FastPropertyName
{
    enum : uint32_t
    {
        kKindMask = 0xC0000000u,
        kIndexMask = 0x3FFFFFFFu,
        kBuiltinVector = 0x40000000u,
        kBuiltinMatrix = 0x80000000u,
        kBuiltinTexture = 0xC0000000u,
    };

    int32_t index = -1;

    FastPropertyName() = default;
    explicit FastPropertyName(const char* name) { Init(name); }

    // Sets the id for name, registering it on first sight. A null name leaves
    // the id -1.
    void Init(const char* name);
    // The name of the id: "<noninit>" for -1 or an id that was never given out.
    const char* GetName() const;

    bool IsValid() const { return index != -1; }
    bool IsBuiltin() const { return index != -1 && (uint32_t(index) & kKindMask) != 0; }
    bool IsBuiltinVector() const { return index != -1 && (uint32_t(index) & kKindMask) == kBuiltinVector; }
    bool IsBuiltinMatrix() const { return index != -1 && (uint32_t(index) & kKindMask) == kBuiltinMatrix; }
    bool IsBuiltinTexture() const { return index != -1 && (uint32_t(index) & kKindMask) == kBuiltinTexture; }
    // The index within the id's kind (the low 30 bits).
    int GetBuiltinIndex() const { return int(uint32_t(index) & kIndexMask); }

    bool operator==(const FastPropertyName& o) const { return index == o.index; }
    bool operator!=(const FastPropertyName& o) const { return index != o.index; }
    // Signed comparison of the ids.
    bool operator<(const FastPropertyName& o) const { return index < o.index; }
};

static_assert(sizeof(FastPropertyName) == 4);

// The low 28 bits of the standard CRC-32 of the name's bytes. Pure; any thread.
uint32_t GetPropertyNameHash(const char* name);
// The id of a registered name whose hash equals hash (the last match in name
// order wins); -1 when none matches or nothing was registered yet.
int32_t FindPropertyByHash(uint32_t hash);
// Frees every stored name, the registry and the built-in lists; the next
// Init starts over from id 0.
void ReleasePropertyNames();
// Registers ReleasePropertyNames as a clean-up callback of the start-up
// registry; called once from the start-up list.
void RegisterPropertyNameCallbacks();
