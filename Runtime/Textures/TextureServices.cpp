/*
 * Keeps one process-wide table of callbacks, replaced as a whole by value.
 */
#include "Runtime/Textures/TextureServices.h"

namespace
{
TextureServices s_TextureServices;
}

const TextureServices& GetTextureServices() { return s_TextureServices; }

void SetTextureServices(const TextureServices& services) { s_TextureServices = services; }

int QueryActiveColorSpace()
{
    return s_TextureServices.getActiveColorSpace ? s_TextureServices.getActiveColorSpace() : -1;
}

// The member initializer saves the old table before the body overwrites it, so nested scopes must
// end in reverse order.
ScopedTextureServices::ScopedTextureServices(const TextureServices& services) : m_Previous(s_TextureServices)
{
    s_TextureServices = services;
}

ScopedTextureServices::~ScopedTextureServices() { s_TextureServices = m_Previous; }
