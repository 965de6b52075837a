/*
 * Turns shader source into a RuntimeShader and answers drawing, shadow and tag queries from it.
 * Loading, new script text and the first use of an unloaded shader all go through Parse, which
 * leaves the asset with its own form, the shared error form, or no form and m_Unloaded set. The
 * cached shadow passes are cleared by Parse, so FindShadowPasses has to follow it. Compiling can
 * re-enter other shaders through the finder, which is why the current shader name and
 * m_BeingParsed need care. The shared form is borrowed, so each clean-up step tests for it.
 */
#include "Runtime/Shaders/Shader.h"

#include "Runtime/Shaders/ApplyPass.h"
#include "Runtime/GraphicsDevice/CurrentShaderName.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderFinder.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/Shader_Local.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/Shadewright/ParsedShader.h"
#include "Runtime/Shaders/Shadewright/ShaderBuilder.h"
#include "Runtime/Shaders/Shadewright/ShaderMessageSet.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cstdio>
#include <memory>

namespace ShaderAssetDetail
{
namespace
{
// The parsed tree and the messages die on return; only the built form outlives the call, and the
// caller owns it. Null means that no form could be built.
Shadewright::RuntimeShader* CompileWithShadewright(const char* text, size_t length, ShaderFinder& finder,
                                                   int rendererKind)
{
    std::unique_ptr<Shadewright::ParserShader> parsed;
    ShaderMessageSet messages; // the asset does not keep them
    return Shadewright::ParseShader(text, length, finder, parsed, messages, rendererKind);
}

CompileFunction s_Compile = &CompileWithShadewright;
} // namespace

CompileFunction SetCompileFunction(CompileFunction compile)
{
    // Returns the old function so that a caller can put it back. Null selects the built-in
    // compiler, so Parse can call the current function without a check.
    CompileFunction previous = s_Compile;
    s_Compile = compile ? compile : &CompileWithShadewright;
    return previous;
}

CompileFunction GetCompileFunction() { return s_Compile; }
} // namespace ShaderAssetDetail

using namespace ShaderAssetDetail;

// Answers the builder's lookups for one shader being compiled.
class ShaderAssetFinder : public ShaderFinder
{
public:
    explicit ShaderAssetFinder(Shader& shader) : m_Shader(shader) {}
    Shadewright::RuntimeShader* FindShader(const std::string& name) override
    {
        // Passing the shader's own list lets a lookup during an unbaked build record what it
        // found. A shader that is missing or in the middle of its own parse gives null, which the
        // builder sees as not found.
        Shader* found = FindShaderForDependency(name, m_Shader.m_Dependencies, m_Shader.m_ShaderIsBaked);
        return found ? found->GetRuntimeShader() : nullptr;
    }

private:
    Shader& m_Shader;
};

KELTO_IMPLEMENT_OBJECT(Shader)

Shader::Shader(MemLabel label, ObjectCreationMode mode) : TextAsset(label, mode)
{
    InitializeShadewright();
    // Until the first parse the asset borrows the shared form; AwakeAfterThreadedLoad looks for
    // exactly this value.
    m_Shader = s_SharedErrorForm;
    // FindShadowPasses runs PostLoadSetup on the form and so writes to the object that other
    // shaders share; in kRegisterLater mode the constructor leaves it alone.
    if (mode != kRegisterLater)
        FindShadowPasses();
}

Shader::~Shader()
{
    DeleteRuntimeShader();
    // Zero stands for no error shader; without the reset, the static would keep the ID of a
    // destroyed object.
    if (s_ErrorShaderID != 0 && s_ErrorShaderID == GetInstanceID())
        s_ErrorShaderID = 0;
}

void Shader::DeleteRuntimeShader()
{
    // Other shaders may still be using the shared form, so only a form of its own is deleted. The
    // pointer is cleared in both cases.
    if (m_Shader && m_Shader != s_SharedErrorForm)
        delete m_Shader;
    m_Shader = nullptr;
}

bool Shader::CleanupBeforeDestroy()
{
    // Has to happen while the form still exists, so before the destructor deletes it. The shared
    // form keeps its GPU objects for its other users.
    if (m_Shader && m_Shader != s_SharedErrorForm)
        m_Shader->ReleaseGPUResources();
    return true;
}

void Shader::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    Parse(m_Script.data(), m_Script.size());
    FindShadowPasses();
}

void Shader::AwakeAfterThreadedLoad()
{
    // Still on the shared form, the shader drops it and is marked unloaded, so that the next
    // ParseIfUnloaded builds it from the script. A form of its own is kept.
    if (m_Shader == s_SharedErrorForm)
    {
        m_Shader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCollectorPass = nullptr;
        m_Unloaded = true;
    }
}

bool Shader::SetScriptText(const std::string& text, bool)
{
    SetScriptTextDirect(text);
    // These point into the old form, which Parse deletes before it compiles; cleared now, they
    // cannot be followed by a lookup that comes back here during the build.
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    Parse(m_Script.data(), m_Script.size());
    FindShadowPasses();
    // False means that the shared error form took over. Without a device the form is null, which
    // differs from an existing shared form, so the answer is then true.
    return IsSupported();
}

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
    // The flag before it can leave the stream off its alignment; this pads it for whatever
    // follows.
    transfer.Align();
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Shader)

bool Shader::IsSupported() const { return m_Shader != s_SharedErrorForm; }

Shadewright::PropertySheet* Shader::CreatePropertySheet() const
{
    // An unloaded shader yields an empty sheet, so callers need no null check. The sheet is newly
    // allocated in both cases.
    return m_Shader ? m_Shader->MakeProperties() : new Shadewright::PropertySheet();
}

const ChannelBindings* Shader::ApplyPass(int subShader, int pass, uint32_t stateHash,
                                         const Shadewright::PropertySheet* sheet, uint64_t keywords) const
{
    if (!m_Shader || subShader < 0 || subShader >= m_Shader->GetSubShaderCount())
        return nullptr;
    Shadewright::SubShader& sub = m_Shader->GetSubShader(subShader);
    // Checked against the total count, so passes behind the counted range, such as shadow passes,
    // can be applied as well.
    if (pass < 0 || pass >= sub.GetTotalPassCount())
        return nullptr;
    return Shadewright::ApplyPass(*sub.GetPass(pass), stateHash, sheet, keywords);
}

int Shader::GetActiveSubShaderIndex() const { return m_Shader ? m_Shader->GetActiveSubShaderIndex() : 0; }

Shadewright::Pass* Shader::GetShadowCasterPass(int subShader) const
{
    if (!m_Shader || subShader < 0 || subShader >= m_Shader->GetSubShaderCount())
        return nullptr;
    const Shadewright::SubShader& sub = m_Shader->GetSubShader(subShader);
    // A subshader that casts no shadows gets null even when another one has a caster pass. The
    // collector lookup below makes no such test.
    if (!sub.CastsShadows())
        return nullptr;
    const int index = sub.GetShadowCasterPass();
    // The subshader's own pass is preferred; the alternative is the first one found in the whole
    // shader, which may belong to a different subshader.
    return index >= 0 ? sub.GetPass(index) : m_ShadowCasterPass;
}

Shadewright::Pass* Shader::GetShadowCollectorPass(int subShader) const
{
    if (!m_Shader || subShader < 0 || subShader >= m_Shader->GetSubShaderCount())
        return nullptr;
    const Shadewright::SubShader& sub = m_Shader->GetSubShader(subShader);
    const int index = sub.GetShadowCollectorPass();
    return index >= 0 ? sub.GetPass(index) : m_ShadowCollectorPass;
}

int Shader::GetSubShaderWithTagValue(int tagID, int valueID) const
{
    if (!m_Shader)
        return -1;
    for (int i = 0; i < m_Shader->GetSubShaderCount(); ++i)
    {
        // FindTag gives -1 for a missing tag, so a valueID of -1 would match the first subshader
        // without it. The LOD limit plays no part here.
        if (FindTag(m_Shader->GetSubShader(i).GetTags(), tagID) == valueID)
            return i;
    }
    return -1;
}

Shader* Shader::GetDependency(const std::string& key) const
{
    if (!m_Shader)
        return nullptr;
    // The name points into the form's storage, but the call below turns it into a string of its
    // own before any parsing starts. An empty shader name counts as no dependency.
    const char* name = m_Shader->FindDependency(key);
    if (!name || !*name)
        return nullptr;
    // The lookup may append to the list of a shader that is not baked.
    return FindShaderForDependency(name, const_cast<Shader*>(this)->m_Dependencies, m_ShaderIsBaked);
}

void Shader::Parse(const char* text, size_t length)
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (!device)
    {
        // Building needs the device's state objects: without one (tools,
        // managers loaded before graphics start) the shader waits unloaded.
        DeleteRuntimeShader();
        m_ShadowCasterPass = nullptr;
        m_ShadowCollectorPass = nullptr;
        m_Unloaded = true;
        return;
    }
    m_Unloaded = false;
    // The field is cleared before compiling: a fallback chain that comes back
    // here must not reach the form being deleted.
    DeleteRuntimeShader();
    // Ends cycles. If A falls back to an unloaded B and B back to A, B is parsed inside A's
    // compile, its lookup of A gives null, and B is built without A's subshaders; A then receives
    // clones of B's.
    m_BeingParsed = true;
    ShaderAssetFinder finder(*this);
    const int rendererKind = device->GetRenderer();
    Shadewright::RuntimeShader* built = GetCompileFunction()(text, length, finder, rendererKind);
    m_BeingParsed = false;
    m_Shader = built;

    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    // The compiler leaves the declared name in the global, which is read before another parse can
    // replace it. Nested lookups must therefore restore it, or this shader would take the name of
    // its fallback.
    m_ShaderName = GetCurrentShaderName();

    // Sets the active index that the test below relies on; an empty form is left for the last
    // branch.
    if (m_Shader && m_Shader->GetSubShaderCount() > 0)
        m_Shader->PostLoadSetup();
    // Both subshader counts are tested before GetActiveSubShader, which indexes without a check,
    // and the total pass count before GetPass(0).
    if (!g_GraphicsCaps.hasFixedFunction && m_Shader && s_SharedErrorForm && m_Shader->GetSubShaderCount() > 0 &&
        m_Shader->GetActiveSubShader().HasOnlyShadowPasses() && s_SharedErrorForm->GetSubShaderCount() > 0 &&
        s_SharedErrorForm->GetActiveSubShader().GetTotalPassCount() > 0)
    {
        ConsolePrintf("WARNING: Shader ");
        ConsolePrintf("Unsupported: '%s' - Inserting default pass.\n", m_ShaderName.c_str());
        // At the front, inside the counted range: appended, it would sit
        // behind the uncounted shadow passes and never be drawn.
        m_Shader->GetActiveSubShader().InsertPassAtFront(s_SharedErrorForm->GetActiveSubShader().GetPass(0));
    }
    if (!m_Shader)
    {
        ConsolePrintf("WARNING: Shader ");
        ConsolePrintf("Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        m_Shader = s_SharedErrorForm;
    }
    else if (m_Shader->GetSubShaderCount() == 0)
    {
        ConsolePrintf("ERROR: Shader ");
        ConsolePrintf("%s - Has No SubShaders - Setting to default shader.\n", m_ShaderName.c_str());
        char message[256];
        // Long names are cut to fit: snprintf writes at most 255 characters and the terminator.
        std::snprintf(message, sizeof(message), "No valid subshaders in '%s'.shader", m_ShaderName.c_str());
        ErrorStringObject(message, GetInstanceID());
        // The empty form belongs to this shader and must be deleted before the pointer is
        // overwritten, or it would leak.
        DeleteRuntimeShader();
        m_Shader = s_SharedErrorForm;
    }
}

void Shader::FindShadowPasses()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    if (!m_Shader)
        return;
    // Parse has already done this for a new form; repeating it recomputes the choices, so a global
    // LOD limit changed since then takes effect.
    m_Shader->PostLoadSetup();
    m_ShadowCasterPass = FindPassWithLightMode(*m_Shader, Shadewright::kLightModeShadowCaster);
    m_ShadowCollectorPass = FindPassWithLightMode(*m_Shader, Shadewright::kLightModeShadowCollector);
}

Shadewright::Pass* Shader::FindPassWithLightMode(const Shadewright::RuntimeShader& shader, int mode)
{
    // Looked up each time: the tag table starts over after a runtime clean-up.
    const int lightModeTag = GetTagID("LIGHTMODE");
    const char* modeName = Shadewright::GetLightModeName(mode);
    for (int s = 0; s < shader.GetSubShaderCount(); ++s)
    {
        const Shadewright::SubShader& sub = shader.GetSubShader(s);
        // Uses the total count, because shadow passes can lie behind the counted range. The search
        // starts at subshader 0, not at the active one.
        for (int p = 0; p < sub.GetTotalPassCount(); ++p)
        {
            Shadewright::Pass* pass = sub.GetPass(p);
            const int value = FindTag(pass->GetTags(), lightModeTag);
            // The -1 test keeps a missing tag away from GetTagName. Names are compared without
            // case, so differently cased spellings of a light mode, which may have separate IDs,
            // all match.
            if (value != -1 && CompareIgnoreCase(GetTagName(value), modeName) == 0)
                return pass;
        }
    }
    return nullptr;
}

void Shader::ParseIfUnloaded()
{
    if (!m_Unloaded)
        return;
    // This can run in the middle of another shader's compile, whose name must be current again
    // afterwards. The copy is needed because Parse changes the global.
    const std::string savedName = GetCurrentShaderName();
    Parse(m_Script.data(), m_Script.size());
    SetCurrentShaderName(savedName);
    // Parse left both cached passes null. If there was still no device this returns early, and
    // m_Unloaded stays set so that a later call tries again.
    FindShadowPasses();
}
