#pragma once
// Shader keywords: named switches that select program variants. One registry
// turns names into small IDs in registration order, so that a set of keywords
// fits in 64 bits (ShaderKeywordSet.h). The registry is made on the first
// look-up and then always starts with the 19 built-in names at IDs 0..18
// ("SPOT" .. "HDR_LIGHT_PREPASS_ON"); it holds at most kMaxShaderKeywords
// names. Names are compared byte for byte (case-sensitive).
//
// Main thread only: the registry is a plain global without a lock.

#include <cstdint>

enum : int
{
    kMaxShaderKeywords = 64,
    kBuiltinShaderKeywordCount = 19,
};

class ShaderKeywordRegistry
{
public:
    // The ID of name, registering it when it is new and the registry has room.
    // With 64 names registered an unknown name is refused: the result is 64
    // (kMaxShaderKeywords), which sets no bit in any set, and an error is
    // logged once per refused name. A null name is read as "".
    static int GetOrCreate(const char* name);
    // Destroys the registry. A later GetOrCreate makes it again with the
    // built-ins, so a name registered before may then get another ID; the
    // generation changes so that cached IDs notice.
    static void Cleanup();
    // Creates the registry with the built-in names (when it does not exist).
    static void RegisterBuiltins();

    // Number of registered names (0 while the registry does not exist).
    static int GetCount();
    // The name of an ID; null for an ID that is not registered.
    static const char* GetName(int id);
    // Changes at every Cleanup; never 0.
    static uint32_t GetGeneration();
};

// A keyword ID kept by a caller for repeated use (the rendering core's light
// and shadow keywords): looked up on first use and again whenever the
// registry was cleaned up since. name must outlive the object (a literal).
class CachedShaderKeyword
{
public:
    constexpr explicit CachedShaderKeyword(const char* name) : m_Name(name) {}

    int GetID();
    // The keyword's bit; 0 when the registry refused the name.
    uint64_t GetMask();
    const char* GetName() const { return m_Name; }

private:
    const char* m_Name;
    int m_ID = -1;
    uint32_t m_Generation = 0;
};
