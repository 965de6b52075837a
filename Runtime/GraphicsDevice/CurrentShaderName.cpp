/*
 * Holds one process-wide string; the returned reference also shows what later sets store.
 */
#include "Runtime/GraphicsDevice/CurrentShaderName.h"

namespace
{
std::string s_CurrentShaderName;
} // namespace

const std::string& GetCurrentShaderName()
{
    return s_CurrentShaderName;
}

void SetCurrentShaderName(const std::string& name)
{
    s_CurrentShaderName = name;
}
