/*
 * Prepares a shader pass for drawing: it works out the light mode from the tags, decides whether
 * the device can run the pass, and settles which vertex channels the pass reads. The support check
 * also creates the texture combiners, which the pass then owns until its GPU resources are
 * released or it is destroyed. Both the support check and the channel setup take the shader's
 * default property sheet, because texture stages are described by name and resolved through it. A
 * process-wide stencil switch is kept here as well.
 */
#include "Runtime/Shaders/Pass.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"
#include "Runtime/Shaders/Program.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/GraphicsDevice/SubProgram.h"
#include "Runtime/Shaders/TexEnv.h"

#include <cstring>

namespace Shadewright
{
namespace
{
// Indexed by light mode value, so the order must match the kLightMode constants: SetupTags turns a
// position into a mode and GetLightModeName does the reverse.
const char* const kLightModeNames[kLightModeCount] = {
    "ALWAYS",      "VERTEX",      "VERTEXLM",    "VERTEXLMRGBM", "FORWARDBASE",
    "FORWARDADD",  "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR",
};

bool s_PassStencilEnabled = true;

void PrintUnsupported(const std::string& message)
{
    ConsolePrintf("WARNING: Shader ");
    // The message goes in as an argument, not as the format, so a percent sign in a shader or pass
    // name is printed as it is.
    ConsolePrintf("%s", message.c_str());
}

// Texture-generation modes 1, 4 and 5 read the normal; 2 reads nothing; the
// others (0, 3, none) read the stage's own texture coordinates.
void BindForTexGen(ChannelBindings& channels, int texGen, int slot)
{
    if (texGen == 1 || texGen == 4 || texGen == 5)
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    else if (texGen != 2)
        channels.Bind(kShaderChannelTexCoord0, slot);
}
} // namespace

const char* GetLightModeName(int mode)
{
    return mode >= 0 && mode < kLightModeCount ? kLightModeNames[mode] : nullptr;
}

Pass::Pass(int kind) : m_Kind(kind)
{
}

Pass::~Pass()
{
    // The combiners belong to the device, so they can be deleted only while one exists.
    if (m_Combiners && IsGfxDeviceCreated())
        GetGfxDevice().DeleteTextureCombiners(m_Combiners);
}

void Pass::Release()
{
    // Dropping the last reference destroys the pass, so a caller must not use its pointer after
    // giving up its own reference.
    if (--m_RefCount == 0)
        delete this;
}

void Pass::ReleaseGPUResources()
{
    m_State.ReleasePrograms();
    if (m_Combiners && IsGfxDeviceCreated())
        GetGfxDevice().DeleteTextureCombiners(m_Combiners);
    // Cleared so that the destructor does not delete the combiners a second time and a later
    // IsSupported call creates them again.
    m_Combiners = nullptr;
}

int Pass::SetupTags()
{
    // Without a LIGHTMODE tag the mode follows the lighting state; a tag replaces this default.
    int mode = m_State.lighting ? kLightModeVertex : kLightModeAlways;
    const int value = FindTag(m_Tags, GetTagID("LIGHTMODE"));
    if (value != -1)
    {
        const char* text = GetTagName(value);
        // Here -1 means no match yet; it also ends the loop at the first name that fits.
        mode = -1;
        for (int i = 0; i < kLightModeCount && mode == -1; ++i)
        {
            if (CompareIgnoreCase(text, kLightModeNames[i]) == 0)
                mode = i;
        }
        if (mode == -1)
        {
            // An unknown name is logged and the pass falls back to the always mode, so the value
            // packed below is never negative.
            ErrorString(std::string("Invalid lightMode: ") + text);
            mode = kLightModeAlways;
        }
    }
    uint32_t softVegetation = 0;
    const int options = FindTag(m_Tags, GetTagID("REQUIREOPTIONS"));
    if (options != -1)
    {
        std::string upper = GetTagName(options);
        // Upper-cased by hand for ASCII letters so that the search below ignores case. It is a
        // substring search, so the option may stand anywhere in the tag's text.
        for (char& c : upper)
        {
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        }
        softVegetation = upper.find("SOFTVEGETATION") != std::string::npos ? 1 : 0;
    }
    // The mode goes in the upper 16 bits and the soft vegetation flag in bit 0. FORWARDBASE is
    // index 4, so with the flag set the word is 4 * 65536 + 1 = 262145.
    m_LightModeWord = uint32_t(mode) * 65536u + softVegetation;
    return mode;
}

bool Pass::HasColorInput() const
{
    // A vertex program counts as a colour source whatever it reads. The result is passed on when
    // the combiners are created.
    return m_State.lighting || m_State.GetProgram(kShaderVertex) ||
           m_Channels.GetSourceChannel(kVertexCompColor) != -1 || m_State.colorMaterial != 0;
}

bool Pass::IsSupported(const PropertySheet* defaults)
{
    if (m_Kind == kKindUsePass)
        return false;
    if (m_Kind == kKindGrabPass)
        return g_GraphicsCaps.npotRenderTextureSupport > 0 && g_GraphicsCaps.hasGrabPass;
    const char* shaderName = GetCurrentShaderName().c_str();
    // Without fixed-function hardware both a vertex and a fragment program are required; one alone
    // is not enough.
    if (!g_GraphicsCaps.hasFixedFunction &&
        !(m_State.GetProgram(kShaderVertex) && m_State.GetProgram(kShaderFragment)))
    {
        PrintUnsupported(FormatString(
            "Unsupported: '%s' - Pass '%s' has no shader programs (Fixed-Function not supported)\n", shaderName,
            m_Name.c_str()));
        return false;
    }
    if (!m_State.IsStateSupported())
    {
        PrintUnsupported(
            FormatString("Unsupported: '%s' - Pass '%s' shader state not supported\n", shaderName, m_Name.c_str()));
        return false;
    }
    // Combiners from an earlier call are reused, so repeated checks create nothing new and ignore
    // the defaults passed this time.
    if (m_Combiners)
        return true;
    // With no device the combiners stay null, and the pass is reported as unsupported.
    if (IsGfxDeviceCreated())
        m_Combiners = GetGfxDevice().CreateTextureCombiners(int(m_Stages.size()), m_Stages.data(), defaults,
                                                            HasColorInput(), m_State.separateSpecular != 0);
    if (m_Combiners)
        return true;
    PrintUnsupported(FormatString("Unsupported: '%s' - Invalid texture combiner\n", shaderName));
    return false;
}

uint32_t Pass::PrepareChannels(const PropertySheet* defaults)
{
    const bool hasVertexProgram = m_State.GetProgram(kShaderVertex) != nullptr;
    // An empty target mask means the pass has no bindings of its own, so a set is derived from its
    // lighting state, texture stages and fragment program.
    if (m_Channels.targetMask == 0)
    {
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        if (m_State.lighting)
            m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        if (m_State.colorMaterial != 0)
            m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
        for (size_t i = 0; i < m_Stages.size(); ++i)
        {
            // The -1 values stand for none: if the lookup leaves texGen alone, the stage reads its
            // own coordinates. Stage 2, for example, then binds kVertexCompTexCoord0 + 2.
            int dimension = -1;
            int texGen = -1;
            GetTexEnvDimensionAndTexGen(defaults, m_Stages[i].textureName, dimension, texGen);
            BindForTexGen(m_Channels, texGen, kVertexCompTexCoord0 + int(i));
        }
        const Program* fragment = m_State.GetProgram(kShaderFragment);
        if (fragment && !hasVertexProgram)
        {
            // With no vertex program to supply coordinates, texture j of the fragment program
            // takes coordinate slot j. The loop covers all subprograms, so the bindings suit
            // whichever one is used.
            for (int s = 0; s < fragment->GetSubProgramCount(); ++s)
            {
                const auto& textures = fragment->GetSubProgramAt(s)->GetParams().GetTextureParams();
                for (size_t j = 0; j < textures.size(); ++j)
                {
                    int dimension = -1;
                    int texGen = -1;
                    GetTexEnvDimensionAndTexGen(defaults, textures[j].nameID, dimension, texGen);
                    BindForTexGen(m_Channels, texGen, kVertexCompTexCoord0 + int(j));
                }
            }
        }
    }
    else
    {
        // kVertexCompTexCoord is a shared target, not tied to one stage. A vertex program makes it
        // unnecessary; otherwise its source is spread over the stages before it is removed.
        if (hasVertexProgram)
            m_Channels.Unbind(kVertexCompTexCoord);
        else
        {
            const int channel = m_Channels.GetSourceChannel(kVertexCompTexCoord);
            if (channel != -1)
            {
                for (size_t i = 0; i < m_Stages.size(); ++i)
                {
                    const TexEnv* env = defaults ? defaults->GetTexEnv(m_Stages[i].textureName) : nullptr;
                    // Only stages with texture generation 0 take the shared source. With modes 0
                    // and 1 on two stages, only kVertexCompTexCoord0 is bound to it.
                    if (env && env->GetTexGen() == 0)
                        m_Channels.Bind(channel, kVertexCompTexCoord0 + int(i));
                }
                m_Channels.Unbind(kVertexCompTexCoord);
            }
        }
        // Position is bound even when the pass's own bindings leave it out.
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }
    // Joins the channels bound here with those the programs read, so the caller learns all the
    // vertex data the pass needs.
    return m_Channels.sourceMask | m_ProgramChannels;
}

void SetPassStencilEnabled(bool enabled)
{
    s_PassStencilEnabled = enabled;
}

bool IsPassStencilEnabled()
{
    return s_PassStencilEnabled;
}
} // namespace Shadewright
