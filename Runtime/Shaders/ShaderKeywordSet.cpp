/*
 * Folds a list of keyword names into one 64-bit set; a repeated or refused name adds no bit.
 */
#include "Runtime/Shaders/ShaderKeywordSet.h"

#include "Runtime/Shaders/ShaderKeywordRegistry.h"

ShaderKeywordSet BuildShaderKeywordSet(const std::vector<std::string>& names)
{
    ShaderKeywordSet set = 0;
    for (const std::string& name : names)
        EnableShaderKeyword(set, ShaderKeywordRegistry::GetOrCreate(name.c_str()));
    return set;
}
