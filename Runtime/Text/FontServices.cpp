/*
 * Keeps one set of callbacks, null until SetFontServices replaces it whole.
 */
#include "Runtime/Text/FontServices.h"

namespace
{
FontServices s_FontServices;
}

void SetFontServices(const FontServices& services) { s_FontServices = services; }
const FontServices& GetFontServices() { return s_FontServices; }
