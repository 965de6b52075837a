/*
 * Chooses how to build a GPU program from the header at the start of its text. The header is
 * classified first; a kind that fits the renderer goes to the factory registered for that
 * renderer, and a mismatch gives null. Texts with no known header are reported as a console
 * message or as errors in the output. IsProgramSupported uses the same classification without
 * building anything, and the overloads without a renderer ask the real device for it.
 */
#include "Runtime/GraphicsDevice/CreateGpuProgram.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GpuProgramCreateOutput.h"
#include "Runtime/GraphicsDevice/ShaderErrors.h"

#include <cstring>

namespace
{
const int kFactorySlots = 32;
// Indexed by renderer number, 0 to 31; null means that no factory is registered.
GpuProgramFactory s_Factories[kFactorySlots] = {};

// Program kinds of other platforms: never made here.
const char* const kDesktopGLHeaders[] = {"!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0", "!!GLSL"};
const char* const kOtherPlatformHeaders[] = {
    "vs_1_1",      "vs_2_0",      "vs_3_0",     "ps_2_0",     "ps_3_0",         "vs_4_0_level_9",
    "ps_4_0_level_9", "vs_dx11",  "vs_4_0",     "vs_5_0",     "ps_dx11",        "ps_4_0",
    "ps_5_0",      "gs_4_0",      "gs_5_0",     "hs_5_0",     "ds_5_0",         "vs_360",
    "ps_360",      "sce_vp_rsx",  "sce_fp_rsx", "agal_vs",    "agal_ps",        "sce_vp_psp2",
    "sce_fp_psp2", "sce_vs",      "sce_ps",     "sce_hs",     "sce_ds",         "sce_gs",
};
const char kGles3Header[] = "!!GLES3";
const char kGlesHeader[] = "!!GLES";
const char kATIHeader[] = "!!ATIfs1.0";
const char* const kMetalHeaders[] = {"metal_vs", "metal_fs"};
const char kErrorProgram[] = "!!error";
const char kATIMessage[] = "@TODO: found ATIfs1.0 shader; those are not supported anymore\n";
const char kErrorProgramMessage[] = "Shader had programs with errors, disabling subshader\n";

template<size_t N>
bool StartsWithAny(const char* text, const char* const (&headers)[N])
{
    for (const char* header : headers)
    {
        if (StartsWith(text, header))
            return true;
    }
    return false;
}

// The kind of program a text's header names.
enum class ProgramHeader
{
    DesktopGL,
    Gles3,
    Gles,
    ATI,
    OtherPlatform,
    Metal,
    Unknown,
};

// The first match wins and only the start of the text counts, which is why the "3.0-" forms are
// listed separately.
ProgramHeader ClassifyHeader(const char* text)
{
    if (StartsWithAny(text, kDesktopGLHeaders))
        return ProgramHeader::DesktopGL;
    // "!!GLES3" first: "!!GLES" is its prefix.
    if (StartsWith(text, kGles3Header))
        return ProgramHeader::Gles3;
    if (StartsWith(text, kGlesHeader))
        return ProgramHeader::Gles;
    if (StartsWith(text, kATIHeader))
        return ProgramHeader::ATI;
    if (StartsWithAny(text, kOtherPlatformHeaders))
        return ProgramHeader::OtherPlatform;
    if (StartsWithAny(text, kMetalHeaders))
        return ProgramHeader::Metal;
    return ProgramHeader::Unknown;
}

bool IsGlesRenderer(int renderer)
{
    return renderer == kGfxRendererGLES20 || renderer == kGfxRendererGLES20Alt;
}

GpuProgram* MakeWithFactory(int renderer, const char* text, GpuProgramCreateOutput& output)
{
    // The range is checked before the table is read. An unknown renderer and an empty slot both
    // give null, with no error added.
    GpuProgramFactory factory = renderer >= 0 && renderer < kFactorySlots ? s_Factories[renderer] : nullptr;
    return factory ? factory(text, output) : nullptr;
}

int RealDeviceRenderer()
{
    // Without a device the null renderer stands in, so callers need not check for one.
    return IsGfxDeviceCreated() ? GetRealGfxDevice().GetRenderer() : int(kGfxRendererNull);
}
} // namespace

void RegisterGpuProgramFactory(int renderer, GpuProgramFactory factory)
{
    // A number out of range is ignored. Registering null empties the slot.
    if (renderer >= 0 && renderer < kFactorySlots)
        s_Factories[renderer] = factory;
}

GpuProgram* CreateGpuProgram(int renderer, const char* text, GpuProgramCreateOutput& output)
{
    // Null is treated like an empty text, so it ends in the empty program error below.
    if (!text)
        text = "";
    switch (ClassifyHeader(text))
    {
    case ProgramHeader::DesktopGL:
    case ProgramHeader::OtherPlatform:
        return nullptr;
    case ProgramHeader::Gles3:
        // The factory gets the text after the header. sizeof counts the terminating zero, hence
        // the - 1: "!!GLES3" has a size of 8 and 7 characters are skipped.
        return renderer == kGfxRendererGLES30 ? MakeWithFactory(renderer, text + sizeof(kGles3Header) - 1, output)
                                              : nullptr;
    case ProgramHeader::Gles:
        return IsGlesRenderer(renderer) ? MakeWithFactory(renderer, text + sizeof(kGlesHeader) - 1, output)
                                        : nullptr;
    case ProgramHeader::ATI:
        ConsolePrintf("%s", kATIMessage);
        return nullptr;
    case ProgramHeader::Metal:
        // Unlike the GLES kinds, the text is passed on with its header in place.
        return renderer == kGfxRendererMetal ? MakeWithFactory(renderer, text, output) : nullptr;
    case ProgramHeader::Unknown:
        break;
    }
    // Compares the whole text, not a prefix: "!!error" followed by anything else is reported as
    // unrecognized.
    if (std::strcmp(text, kErrorProgram) == 0)
    {
        ConsolePrintf("%s", kErrorProgramMessage);
        return nullptr;
    }
    if (text[0] == '\0')
    {
        output.GetOrCreateErrors().AddError("Empty program string", -1, false, true);
        return nullptr;
    }
    // At most ten characters of the text are quoted, which keeps the message short for a long
    // program.
    output.GetOrCreateErrors().AddError(FormatString("Unrecognized program string: %.10s ...", text), -1, false,
                                        true);
    return nullptr;
}

GpuProgram* CreateGpuProgram(const char* text, GpuProgramCreateOutput& output)
{
    return CreateGpuProgram(RealDeviceRenderer(), text, output);
}

bool IsProgramSupported(int renderer, const char* text)
{
    // Decided before the header is looked at, so the null renderer accepts even kinds that are
    // refused elsewhere, and prints no ATI message.
    if (renderer == kGfxRendererNull)
        return true;
    switch (ClassifyHeader(text ? text : ""))
    {
    case ProgramHeader::DesktopGL:
    case ProgramHeader::OtherPlatform:
        return false;
    case ProgramHeader::Gles3:
        return renderer == kGfxRendererGLES30;
    case ProgramHeader::Gles:
        return IsGlesRenderer(renderer);
    case ProgramHeader::ATI:
        ConsolePrintf("%s", kATIMessage);
        return false;
    case ProgramHeader::Metal:
        return renderer == kGfxRendererMetal;
    case ProgramHeader::Unknown:
        break;
    }
    // Unknown headers count as supported, including empty text and the error program, so true does
    // not promise that CreateGpuProgram will return a program.
    return true;
}

bool IsProgramSupported(const char* text)
{
    return IsProgramSupported(RealDeviceRenderer(), text);
}
