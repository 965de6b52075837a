#pragma once
// Sets of shader keywords: bit i is set when the keyword with ID i
// (ShaderKeywordRegistry) is enabled. gShaderKeywords is the global set the
// rendering core switches while it renders; a material's own set is added to
// it while one of its passes is applied (ShaderKeywordsScope), and program
// variants are chosen from the union.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

using ShaderKeywordSet = uint64_t;

// The global keyword set; 0 at start.
extern ShaderKeywordSet gShaderKeywords;

// The bit of a keyword ID; 0 for an ID outside 0..63 (the registry's answer
// for a refused name is 64: it sets no bit, never bit 0).
constexpr ShaderKeywordSet ShaderKeywordMask(int id)
{
    return id >= 0 && id < 64 ? ShaderKeywordSet(1) << id : 0;
}
inline void EnableShaderKeyword(ShaderKeywordSet& set, int id) { set |= ShaderKeywordMask(id); }
inline void DisableShaderKeyword(ShaderKeywordSet& set, int id) { set &= ~ShaderKeywordMask(id); }
inline bool IsShaderKeywordEnabled(ShaderKeywordSet set, int id) { return (set & ShaderKeywordMask(id)) != 0; }

// The set of a list of keyword names (a material's "m_ShaderKeywords"), in list
// order; new names are registered as a side effect, so they take IDs in the
// order they are first seen. An empty list gives 0.
ShaderKeywordSet BuildShaderKeywordSet(const std::vector<std::string>& names);

// Adds a set to gShaderKeywords for the scope and restores the earlier value
// at its end, also when an exception passes through.
class ShaderKeywordsScope
{
public:
    explicit ShaderKeywordsScope(ShaderKeywordSet added) : m_Saved(gShaderKeywords) { gShaderKeywords |= added; }
    ~ShaderKeywordsScope() { gShaderKeywords = m_Saved; }
    ShaderKeywordsScope(const ShaderKeywordsScope&) = delete;
    ShaderKeywordsScope& operator=(const ShaderKeywordsScope&) = delete;

private:
    ShaderKeywordSet m_Saved;
};
