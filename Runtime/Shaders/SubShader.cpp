/*
 * Manages an ordered list of reference-counted passes and works out from their tags, and from what
 * the device supports, how the subshader can be used. ValidatePasses prunes the list, SetupTags
 * derives lighting paths, shadow pass positions and the render queue, and UpdateChannels merges
 * the vertex channels. The shadow passes are remembered as list positions, so SetupTags has to run
 * after the last change to the list. The pass count is the length of a leading range; passes
 * behind it stay in the list and are still released with it.
 */
#include "Runtime/Shaders/SubShader.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Program.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Shadewright
{
namespace
{
struct QueueName
{
    const char* name;
    int queue;
};

// The names are in capitals because the parser capitalises its input first. None is the beginning
// of another, so the order of the entries does not matter.
const QueueName kQueueNames[] = {
    {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000},
};

void PrintWarning(const std::string& message)
{
    ConsolePrintf("WARNING: Shader ");
    // The message goes in as an argument, so a percent sign in a shader or pass name is not read
    // as a format.
    ConsolePrintf("%s", message.c_str());
}
} // namespace

bool ParseQueueTag(const TagMap& tags, int& queue)
{
    const int value = FindTag(tags, GetTagID("QUEUE"));
    // A missing tag counts as success with queue untouched, so callers must give queue a start
    // value, as SetupTags does with -1.
    if (value == -1)
        return true;
    const char* text = GetTagName(value);
    if (ParseRenderQueueName(text, queue))
        return true;
    ErrorString(std::string("Undefined Queue: '") + text + "'");
    return false;
}

bool ParseRenderQueueName(const char* text, int& queue)
{
    if (!text)
        return false;
    std::string upper = text;
    for (char& c : upper)
    {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    for (const QueueName& entry : kQueueNames)
    {
        const size_t length = std::strlen(entry.name);
        if (upper.size() < length || upper.compare(0, length, entry.name) != 0)
            continue;
        if (upper.size() == length)
        {
            queue = entry.queue;
            return true;
        }
        const char* rest = upper.c_str() + length;
        char* end = nullptr;
        // strtoll sets errno on failure but does not clear it on success; a stale ERANGE would
        // turn a small offset into a limit.
        errno = 0;
        const long long offset = std::strtoll(rest, &end, 10);
        // Nothing numeric follows the name, as in "GeometryX", so this entry does not match and
        // the text ends up refused.
        if (end == rest)
            continue;
        // An offset beyond the int range reads as the nearest limit.
        const long long sum = (errno == ERANGE ? (offset < 0 ? LLONG_MIN / 2 : LLONG_MAX / 2) : offset) + entry.queue;
        queue = int(sum < INT_MIN ? INT_MIN : sum > INT_MAX ? INT_MAX : sum);
        return true;
    }
    return false;
}

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

SubShader* SubShader::CloneSubShader(const SubShader& source)
{
    SubShader* clone = new SubShader();
    for (Pass* pass : source.m_Passes)
    {
        pass->Retain();
        clone->m_Passes.push_back(pass);
    }
    // Passes the source left uncounted are counted here: a source with three passes and a count of
    // 2 gives a clone with a count of 3.
    clone->m_PassCount = int32_t(clone->m_Passes.size());
    clone->m_Tags = source.m_Tags;
    clone->m_Channels = source.m_Channels;
    clone->m_LOD = source.m_LOD;
    clone->m_CastsShadows = source.m_CastsShadows;
    clone->m_ShadowCasterPass = source.m_ShadowCasterPass;
    clone->m_ShadowCollectorPass = source.m_ShadowCollectorPass;
    return clone;
}

// The count is a length and not a mark on the pass, so uncounted passes must come after the
// counted ones to stay outside the range.
void SubShader::AddPass(Pass* pass, bool countIt)
{
    m_Passes.push_back(pass);
    if (countIt)
        ++m_PassCount;
}

void SubShader::InsertPassAtFront(Pass* pass)
{
    pass->Retain();
    m_Passes.insert(m_Passes.begin(), pass);
    ++m_PassCount;
}

int SubShader::CollectPassesByName(const SubShader& source, const std::string& name, SubShader& target)
{
    int collected = 0;
    for (Pass* pass : source.m_Passes)
    {
        if (pass->GetName() != name)
            continue;
        pass->Retain();
        target.m_Passes.push_back(pass);
        ++collected;
    }
    return collected;
}

int SubShader::FindPassWithLightMode(int mode) const
{
    const char* modeName = GetLightModeName(mode);
    if (!modeName)
        return -1;
    const int lightModeTag = GetTagID("LIGHTMODE");
    // The second bound matters because SetPassCount accepts numbers larger than the list.
    for (int i = 0; i < m_PassCount && i < int(m_Passes.size()); ++i)
    {
        const int value = FindTag(m_Passes[size_t(i)]->GetTags(), lightModeTag);
        if (value != -1 && CompareIgnoreCase(GetTagName(value), modeName) == 0)
            return i;
    }
    return -1;
}

void SubShader::RemovePassAt(int index)
{
    m_Passes[size_t(index)]->Release();
    m_Passes.erase(m_Passes.begin() + index);
    if (m_PassCount > 0)
        --m_PassCount;
}

bool SubShader::IsShadowLightModeTag(const Pass& pass) const
{
    const int value = FindTag(pass.GetTags(), GetTagID("LIGHTMODE"));
    return value != -1 && (value == GetTagID("SHADOWCASTER") || value == GetTagID("SHADOWCOLLECTOR"));
}

// An unsupported shadow pass stays in the list. Any other unsupported pass makes the whole
// subshader fail on fixed-function devices, apart from VertexLMRGBM ones, and is removed with a
// warning elsewhere. After such a removal only shadow passes may remain: an unsupported base pass
// beside a working shadow caster gives true with m_OnlyShadowPasses set, but one more working
// colour pass gives false.
bool SubShader::ValidatePasses(const PropertySheet* defaults)
{
    const char* shaderName = GetCurrentShaderName().c_str();
    bool removedWithWarning = false;
    // The index moves on only past passes that stay; after a removal the next pass has slid into
    // position i.
    for (int i = 0; i < int(m_Passes.size());)
    {
        Pass& pass = *m_Passes[size_t(i)];
        if (pass.IsSupported(defaults))
        {
            ++i;
            continue;
        }
        if (IsShadowLightModeTag(pass))
        {
            // Kept for the shadow code, but out of the counted range.
            if (m_PassCount > 0)
                --m_PassCount;
            ++i;
            continue;
        }
        if (g_GraphicsCaps.hasFixedFunction)
        {
            // Dropped silently and without setting removedWithWarning, so losing this pass alone
            // does not make the subshader fail.
            if (FindTag(pass.GetTags(), GetTagID("LIGHTMODE")) == GetTagID("VertexLMRGBM"))
            {
                RemovePassAt(i);
                continue;
            }
            return false;
        }
        PrintWarning(FormatString("Unsupported: '%s' - Pass '%s' removed.\n", shaderName, pass.GetName().c_str()));
        RemovePassAt(i);
        removedWithWarning = true;
    }
    if (!removedWithWarning)
        return true;
    if (m_Passes.empty())
    {
        PrintWarning(FormatString("Unsupported: '%s' - All passes removed\n", shaderName));
        return false;
    }
    for (Pass* pass : m_Passes)
    {
        if (!IsShadowLightModeTag(*pass))
        {
            PrintWarning(FormatString("Unsupported: '%s' - Has unsupported passes\n", shaderName));
            return false;
        }
    }
    m_OnlyShadowPasses = true;
    return true;
}

void SubShader::SetupTags()
{
    m_PathFlags = 0;
    m_ForwardAddShadows = false;
    bool hasAlwaysPass = false;
    const int shadowSupportTag = GetTagID("SHADOWSUPPORT");
    for (Pass* pass : m_Passes)
    {
        switch (pass->SetupTags())
        {
        case kLightModeVertex:
            m_PathFlags |= kPathVertexLit;
            break;
        case kLightModePrePassBase:
        case kLightModePrePassFinal:
            m_PathFlags |= kPathPrePass;
            break;
        case kLightModeVertexLM:
        case kLightModeVertexLMRGBM:
            m_PathFlags |= kPathVertexLitLightmaps;
            break;
        case kLightModeAlways:
            hasAlwaysPass = true;
            break;
        case kLightModeForwardAdd:
        {
            m_HasForwardAdd = true;
            bool shadows = FindTag(pass->GetTags(), shadowSupportTag) != -1;
            // The tag alone is enough; without it, the stages are searched until one program has
            // shadow variants.
            for (int stage = 0; stage < kShaderTypeCount && !shadows; ++stage)
            {
                const Program* program = pass->GetState().GetProgram(stage);
                shadows = program && program->HasShadowVariants();
            }
            m_ForwardAddShadows = m_ForwardAddShadows || shadows;
            break;
        }
        case kLightModeForwardBase:
            m_PathFlags |= kPathForward;
            break;
        default:
            break;
        }
    }
    // ALWAYS passes decide the paths only when no other pass set a bit: with a FORWARDBASE pass
    // beside one, the flags stay 4 and do not become 5.
    if (m_PathFlags == 0 && hasAlwaysPass)
        m_PathFlags = kPathVertexLit | kPathForward;
    m_ShadowCasterPass = FindPassWithLightMode(kLightModeShadowCaster);
    m_ShadowCollectorPass = FindPassWithLightMode(kLightModeShadowCollector);
    if (FindTag(m_Tags, GetTagID("ForceNoShadowCasting")) == GetTagID("true"))
        m_CastsShadows = false;
    // ParseQueueTag leaves the queue alone for a missing or undefined name, so both cases end as
    // -1.
    m_RenderQueue = -1;
    ParseQueueTag(m_Tags, m_RenderQueue);
}

void SubShader::UpdateChannels(const PropertySheet* defaults)
{
    m_Channels = 0;
    for (Pass* pass : m_Passes)
        m_Channels |= pass->PrepareChannels(defaults);
}

void SubShader::ReleaseGPUResources()
{
    for (Pass* pass : m_Passes)
        pass->ReleaseGPUResources();
}
} // namespace Shadewright
