/*
 * Fills the capability record from the strings and limits the current GL context reports, then
 * logs the identity and extension list. The renderer string is read first because the vendor flags
 * are searched in it, and the multisample query depends on fields the device set beforehand.
 * Missing GL functions lead to placeholder strings and zero limits instead of a failure. Two pure
 * helpers parse the driver version and estimate video memory.
 */
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"

#include "Platform/Gles/GlesFunctions.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/CapabilityHelpers.h"

#include <bit>
#include <cctype>
#include <cstring>

namespace
{
const char kUnknownString[] = "<unknown>";
const char kNoDriverVersion[] = "n/a";

// Never returns an empty result for a null answer, so the record and the log get readable text.
std::string GetGLString(GLenum name)
{
    const GLubyte* text = Gl().glGetString ? Gl().glGetString(name) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : kUnknownString;
}

int GetGLInteger(GLenum name)
{
    GLint value = 0;
    if (Gl().glGetIntegerv)
        Gl().glGetIntegerv(name, &value);
    return value;
}

// The vendor's name in the renderer string (case-sensitive, as drivers
// spell them).
bool RendererNames(const GraphicsCaps& caps, const char* vendor)
{
    return caps.rendererString.find(vendor) != std::string::npos;
}
} // namespace

std::string ParseDriverVersionGLES(const char* version)
{
    if (!version)
        return kNoDriverVersion;
    // Walks "OpenGL ES 3.0 build 7" token by token and returns "build 7". Each of the three tokens
    // needs a blank after it, so "OpenGL ES 3.0" alone gives "n/a", as does a doubled blank, which
    // makes the next token start with a space.
    const char* token = version;
    for (int index = 0; index < 3; ++index)
    {
        const bool matches = index == 0   ? std::strncmp(token, "OpenGL", 6) == 0
                             : index == 1 ? std::strncmp(token, "ES", 2) == 0
                                          : std::isdigit(static_cast<unsigned char>(*token)) != 0;
        const char* space = std::strchr(token, ' ');
        if (!matches || !space)
            return kNoDriverVersion;
        token = space + 1;
    }
    return token;
}

float EstimateVideoMemoryMB(int physicalMemoryMB)
{
    if (physicalMemoryMB <= 0)
        return 0.0f;
    // Subtracting 1 keeps exact powers of two from doubling: 4096 gives bit_width(4095) = 12, so
    // 4096 / 4 = 1024. 3000 also needs 12 bits and gives 1024, while 1 gives 0.
    const unsigned bits = unsigned(std::bit_width(unsigned(physicalMemoryMB - 1)));
    return float((uint64_t(1) << bits) >> 2);
}

void DetectGraphicsCapsGLES(GraphicsCaps& caps)
{
    caps.rendererString = GetGLString(GL_RENDERER);
    caps.vendorString = GetGLString(GL_VENDOR);
    caps.versionString = GetGLString(GL_VERSION);
    const GLubyte* version = Gl().glGetString ? Gl().glGetString(GL_VERSION) : nullptr;
    caps.driverVersionString = ParseDriverVersionGLES(reinterpret_cast<const char*>(version));
    caps.fixedVersionString = caps.versionString;

    const GfxDeviceServices& services = GetGfxDeviceServices();
    const int physicalMemoryMB = services.getPhysicalMemoryMB ? services.getPhysicalMemoryMB() : 0;
    // Unknown memory keeps the record's estimate.
    if (physicalMemoryMB > 0)
        caps.videoMemoryMB = EstimateVideoMemoryMB(physicalMemoryMB);

    caps.maxVertexAttribs = GetGLInteger(GL_MAX_VERTEX_ATTRIBS);
    caps.maxVaryingVectors = GetGLInteger(GL_MAX_VARYING_VECTORS);
    caps.maxVertexTextureUnits = GetGLInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
    // A device may have chosen another enum for the sample limit; 0 means it chose none. This has
    // to be settled before the query below.
    if (caps.maxSamplesQuery == 0)
        caps.maxSamplesQuery = GL_MAX_SAMPLES;
    // Without multisampling the record keeps the maxSamples it came with.
    if (caps.hasMultisampling)
        caps.maxSamples = GetGLInteger(caps.maxSamplesQuery);

    // The vendor flags follow the renderer; a GPU profile (Platform/Gles) can
    // make Mesa answer as another GPU for tests of the workarounds.
    caps.isPowerVR = RendererNames(caps, "PowerVR");
    caps.isMali = RendererNames(caps, "Mali");
    caps.isAdreno = RendererNames(caps, "Adreno");
    caps.isTegra = RendererNames(caps, "Tegra");
    caps.isIntel = RendererNames(caps, "Intel");
    caps.isVivante = RendererNames(caps, "Vivante");
    caps.clearDiscardedSurfaces = true;

    const GlesEntryPoints* entry = g_GlesEntryPoints;
    // Each debug flag needs both the extension and its loaded functions, so code that checks the
    // flag can call the pointers. With no entry point table all three flags are false.
    caps.hasDebugMarkers =
        HasGLExtension("GL_EXT_debug_marker") && entry && entry->pushGroupMarker && entry->popGroupMarker;
    caps.hasAlphaTestQCOM = HasGLExtension("GL_QCOM_alpha_test") && entry && entry->alphaFuncQCOM;
    caps.hasDebugOutput =
        HasGLExtension("GL_KHR_debug") && entry && entry->debugMessageControl && entry->debugMessageCallback;

    caps.useBufferDataForUpdates = false;
    caps.alwaysUseVertexBufferObjects = false;

    ConsolePrintf("Renderer: %s\n", caps.rendererString.c_str());
    ConsolePrintf("Vendor:   %s\n", caps.vendorString.c_str());
    ConsolePrintf("Version:  %s\n", caps.versionString.c_str());
    // Null is handled apart here, because passing it on as text would hide the failure that the
    // log line reports.
    const GLubyte* extensions = Gl().glGetString ? Gl().glGetString(GL_EXTENSIONS) : nullptr;
    if (extensions)
        ConsolePrintLongText(reinterpret_cast<const char*>(extensions), -1);
    else
        ConsolePrintf("glGetString(GL_EXTENSIONS) - failure\n");
}
