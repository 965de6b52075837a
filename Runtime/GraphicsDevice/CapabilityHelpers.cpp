/*
 * Answers extension queries from a cached driver string and derives the pre-pass flag from
 * capabilities already filled in. The string, its query and the cached flag are file-wide state
 * without locking, so the query must be installed before the first useful lookup.
 */
#include "Runtime/GraphicsDevice/CapabilityHelpers.h"

#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <cstring>

namespace
{
const int kPrePassMinShaderLevel = 30;
const int kPrePassMinMemoryMB = 450;
const int kRenderTextureFormatDepth = 1;

GLExtensionStringQuery s_ExtensionQuery = nullptr;
std::string s_Extensions;
bool s_HaveExtensions = false;
} // namespace

void SetGLExtensionStringQuery(GLExtensionStringQuery query)
{
    s_ExtensionQuery = query;
    s_Extensions.clear();
    s_HaveExtensions = false;
}

bool HasGLExtension(const char* name)
{
    if (!s_HaveExtensions)
    {
        // A null answer is not cached, so a lookup made too early does not spoil later ones.
        const char* extensions = s_ExtensionQuery ? s_ExtensionQuery() : nullptr;
        if (!extensions)
            return false;
        s_Extensions = extensions;
        s_HaveExtensions = true;
    }
    return FindWholeWord(s_Extensions.c_str(), name);
}

bool FindWholeWord(const char* list, const char* word)
{
    if (!word || !word[0] || std::strchr(word, ' ') || !list)
        return false;
    const size_t length = std::strlen(word);
    // A hit inside a longer word is not final. Searching "GL_a_b GL_a" for "GL_a" first meets
    // "GL_a_b", rejects it because an underscore follows, and goes on one character later to the
    // real match.
    for (const char* found = std::strstr(list, word); found; found = std::strstr(found + 1, word))
    {
        const bool startsWord = found == list || found[-1] == ' ';
        const bool endsWord = found[length] == ' ' || found[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

std::string CheckGPUSupported()
{
    return std::string();
}

void UpdatePrePassSupport(GraphicsCaps& caps)
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    const int memoryMB = services.getPhysicalMemoryMB ? services.getPhysicalMemoryMB() : 0;
    // An unknown size of 0 passes, while a known 449 fails and 450 passes.
    const bool enoughMemory = memoryMB >= kPrePassMinMemoryMB || memoryMB == 0;
    caps.hasPrePassRenderLoop = caps.shaderCapabilityLevel >= kPrePassMinShaderLevel && caps.hasRenderToTexture &&
                                caps.supportsRenderTextureFormat[kRenderTextureFormatDepth] &&
                                caps.hasPackedDepthStencil && caps.hasTwoSidedStencil && enoughMemory;
}
