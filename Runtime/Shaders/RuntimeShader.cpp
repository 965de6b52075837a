/*
 * Holds the subshaders of one built shader and settles which of them serve drawing. Fallback
 * clones are appended behind the shader's own subshaders and those that fail validation are
 * removed, so list order is preference order. PostLoadSetup then turns the list into an active
 * index, one index per lighting path, a queue and the projector flag. Those results are positions
 * in the list, so it has to run again after the list changes; the tag and queue queries read what
 * it settled.
 */
#include "Runtime/Shaders/RuntimeShader.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderFinder.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/Shaders/SubShader.h"

namespace Shadewright
{
RuntimeShader::RuntimeShader() = default;

RuntimeShader::~RuntimeShader()
{
    SetPropertyDefaults(nullptr);
    for (SubShader* subShader : m_SubShaders)
        delete subShader;
}

void RuntimeShader::SetPropertyDefaults(PropertySheet* sheet)
{
    // The old reference goes before the new one is stored, so a caller passing the sheet already
    // held must bring a second reference for it to survive.
    if (m_Defaults)
        m_Defaults->Release();
    m_Defaults = sheet;
}

void RuntimeShader::ReleaseGPUResources()
{
    for (SubShader* subShader : m_SubShaders)
        subShader->ReleaseGPUResources();
}

int RuntimeShader::GetTag(int tagID, int flags) const
{
    if (flags & kGetTagFromActiveSubShader)
    {
        // A shader without subshaders still has active index 0; the test 0 >= 0 catches it before
        // the list is indexed.
        if (m_ActiveSubShader < 0 || m_ActiveSubShader >= int(m_SubShaders.size()))
            return -1;
        return FindTag(GetActiveSubShader().GetTags(), tagID);
    }
    for (const SubShader* subShader : m_SubShaders)
    {
        const int value = FindTag(subShader->GetTags(), tagID);
        if (value != -1)
            return value;
    }
    return -1;
}

// The first of several equal names wins. The result points into the stored string, so it is valid
// only while the dependency list stays unchanged.
const char* RuntimeShader::FindDependency(const std::string& name) const
{
    for (const auto& dependency : dependencies)
    {
        if (dependency.first == name)
            return dependency.second.c_str();
    }
    return nullptr;
}

int RuntimeShader::GetSubShaderRenderQueue(int index) const
{
    // The index is not checked. If the active subshader set the queue to 3000, a sibling that
    // reports -1 is given 3000 too.
    const int queue = GetSubShader(index).GetRenderQueue();
    return queue == -1 ? m_RenderQueue : queue;
}

PropertySheet* RuntimeShader::MakeProperties() const
{
    return m_Defaults ? new PropertySheet(*m_Defaults) : new PropertySheet();
}

void RuntimeShader::PostLoadSetup()
{
    for (SubShader* subShader : m_SubShaders)
        subShader->SetupTags();

    // A maximum of -1 means that the shader sets no limit of its own. With a limit of 300 and
    // subshaders of LOD 600 and 200, the first is passed over and index 1 becomes active.
    const int lodLimit = m_MaximumLOD == -1 ? GetGlobalMaximumShaderLOD() : m_MaximumLOD;
    m_ActiveSubShader = -1;
    for (int path = 0; path < kPathCount; ++path)
    {
        m_PathSubShader[path] = -1;
        for (int i = 0; i < int(m_SubShaders.size()); ++i)
        {
            const SubShader& subShader = *m_SubShaders[size_t(i)];
            if (subShader.GetLOD() > lodLimit)
                continue;
            // Set during the first path's walk, before the path flags are tested, so the active
            // subshader is the first within the LOD limit even if it serves no path.
            if (m_ActiveSubShader == -1)
                m_ActiveSubShader = i;
            if (subShader.GetPathFlags() & (1 << path))
            {
                m_PathSubShader[path] = i;
                break;
            }
        }
        // A path is given up when a lower path is served by an earlier
        // subshader; the lightmapped vertex-lit path never is.
        if (path == 1 || m_PathSubShader[path] == -1)
            continue;
        // Lower paths are already final here. If path 0 uses subshader 1 and path 2 found
        // subshader 3, path 2 is dropped; had both found subshader 1, it would stay.
        for (int lower = 0; lower < path; ++lower)
        {
            if (m_PathSubShader[lower] != -1 && m_PathSubShader[lower] < m_PathSubShader[path])
            {
                m_PathSubShader[path] = -1;
                break;
            }
        }
    }
    if (m_ActiveSubShader == -1)
        m_ActiveSubShader = 0;

    // Reset first because this method runs more than once on the same form, and a queue from an
    // earlier active subshader must not linger.
    m_RenderQueue = 2000;
    m_IgnoreProjector = false;
    if (m_SubShaders.empty())
        return;
    const SubShader& active = GetActiveSubShader();
    int queue = m_RenderQueue;
    if (ParseQueueTag(active.GetTags(), queue))
        m_RenderQueue = queue;
    m_IgnoreProjector = FindTag(active.GetTags(), GetTagID("IGNOREPROJECTOR")) == GetTagID("true");
}

void RuntimeShader::AddFallbackSubShaders(ShaderFinder& finder)
{
    if (fallbackName.empty())
        return;
    const RuntimeShader* fallback = finder.FindShader(fallbackName);
    if (!fallback)
    {
        ConsolePrintf("Shader '%s': fallback shader '%s' not found\n", GetCurrentShaderName().c_str(),
                      fallbackName.c_str());
        return;
    }
    // Counted first: a shader that falls back to itself must not clone its clones.
    const int count = fallback->GetSubShaderCount();
    // With two subshaders, a self fallback ends at four. Growth of the vector does no harm, since
    // each clone is made from the pointed-to subshader and not from a vector slot.
    for (int i = 0; i < count; ++i)
        m_SubShaders.push_back(SubShader::CloneSubShader(fallback->GetSubShader(i)));
}

void RuntimeShader::ResolveDependenciesAndPrepare(ShaderFinder& finder)
{
    // Only a missing shader is reported and the build goes on; the lookup itself can parse the
    // shader found and record it as a dependency.
    for (const auto& dependency : dependencies)
    {
        if (!finder.FindShader(dependency.second))
            ConsolePrintf("Shader '%s': dependency '%s' shader '%s' not found\n", GetCurrentShaderName().c_str(),
                          dependency.first.c_str(), dependency.second.c_str());
    }
    // Walks backwards so that an erase shifts only entries already checked. If none validates the
    // list ends up empty, which Shader::Parse answers with the shared error form.
    for (int i = int(m_SubShaders.size()) - 1; i >= 0; --i)
    {
        if (!m_SubShaders[size_t(i)]->ValidatePasses(m_Defaults))
        {
            delete m_SubShaders[size_t(i)];
            m_SubShaders.erase(m_SubShaders.begin() + i);
        }
    }
    for (SubShader* subShader : m_SubShaders)
    {
        subShader->UpdateChannels(m_Defaults);
        // Stops at the smaller of the two counts: with 1 counted pass out of 3, only pass 0
        // contributes its state properties.
        for (int p = 0; p < subShader->GetPassCount() && p < subShader->GetTotalPassCount(); ++p)
            subShader->GetPass(p)->GetState().CollectStateProperties(m_Defaults, m_StateProperties);
    }
}

void PrepareStatesForKey(RuntimeShader& shader, uint32_t key, const PropertySheet* sheet)
{
    for (int s = 0; s < shader.GetSubShaderCount(); ++s)
    {
        SubShader& subShader = shader.GetSubShader(s);
        for (int p = 0; p < subShader.GetPassCount() && p < subShader.GetTotalPassCount(); ++p)
            subShader.GetPass(p)->GetState().GetOrCreateDeviceStates(key, sheet);
    }
}
} // namespace Shadewright
