/*
 * Resolves shader names to shader assets, first by the exact name and then through a table of
 * renamed built-in shaders. Only the map from object to name is serialized; the name index is
 * derived from it and rebuilt after each change. FindShaderForDependency serves shaders being
 * compiled: it picks the mapper or a baked list, parses what it finds if needed, and cuts cycles
 * by refusing a shader whose parse is still running.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include "Runtime/GraphicsDevice/CurrentShaderName.h"
#include "Runtime/Shaders/Shader.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Objects/ManagerContext.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{
struct ShaderRename
{
    const char* oldName;
    const char* currentName;
};

// Built-in shaders that were renamed; several old names begin with a blank.
constexpr ShaderRename kShaderRenames[] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
};
// Adding or removing a table row means changing this number as well.
static_assert(std::size(kShaderRenames) == 37);

// The mask is 13 and FindByName wants all three bits: a shader with flags 13 counts as hidden, one
// with flags 9 does not.
constexpr int32_t kHiddenFromLookups = 1 | 4 | 8;

// The parser's current shader name, put back on every exit.
class CurrentShaderNameScope
{
public:
    // Keeps its own copy, since a nested parse overwrites the current name. ParseIfUnloaded
    // restores the name itself but AwakeAfterLoad does not, so a shader awakened inside this scope
    // would otherwise leave its name behind for the outer parse to pick up.
    CurrentShaderNameScope() : m_Saved(GetCurrentShaderName()) {}
    ~CurrentShaderNameScope() { SetCurrentShaderName(m_Saved); }
    CurrentShaderNameScope(const CurrentShaderNameScope&) = delete;
    CurrentShaderNameScope& operator=(const CurrentShaderNameScope&) = delete;

private:
    std::string m_Saved;
};
} // namespace

// --- NameToObjectMap.

template<class TransferFunction>
void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ObjectToName, "m_ObjectToName");
    // Remapping may have changed the keys.
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapping())
        RebuildNameIndex();
}

void NameToObjectMap::Add(const PPtr<Shader>& shader, const std::string& name)
{
    // Assignment replaces the name of a shader already present. The full rebuild then drops its
    // old name from the index, which a plain insert would leave findable; the price is one pass
    // over the map per call.
    m_ObjectToName[shader] = name;
    RebuildNameIndex();
}

void NameToObjectMap::RebuildNameIndex()
{
    m_NameToObject.clear();
    // Shaders sharing a name are all kept. A multimap puts equal keys in insertion order, so they
    // stay in the order of m_ObjectToName, on which the choice in FindByName depends.
    for (const auto& entry : m_ObjectToName)
        m_NameToObject.emplace(entry.second, entry.first);
}

void NameToObjectMap::Clear()
{
    m_ObjectToName.clear();
    m_NameToObject.clear();
}

Shader* NameToObjectMap::FindByName(const std::string& name) const
{
    Shader* result = nullptr;
    const auto range = m_NameToObject.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        // References that do not resolve are skipped, so a stale entry cannot hide a usable shader
        // of the same name.
        Shader* shader = it->second.Dereference();
        if (!shader)
            continue;
        // For flags 13, 13, 0 the first is taken, the second ignored and the third replaces it.
        // For flags 0, 13 the first stays; for 0, 0 the second wins.
        if (!result || (shader->GetHideFlags() & kHiddenFromLookups) != kHiddenFromLookups)
            result = shader;
    }
    return result;
}

// --- ScriptMapper.

KELTO_IMPLEMENT_OBJECT(ScriptMapper)

ScriptMapper::ScriptMapper(MemLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

ScriptMapper::~ScriptMapper() { m_Shaders.Clear(); }

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Shaders, "m_Shaders");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(ScriptMapper)

Shader* ScriptMapper::FindShader(const std::string& name) const
{
    // The exact name goes first, so a shader registered as "Alpha/Diffuse" is returned itself;
    // only without one is "Transparent/Diffuse" tried. The rename is applied once, not followed
    // further.
    if (Shader* shader = m_Shaders.FindByName(name))
        return shader;
    const char* current = LookupShaderRename(name);
    return current ? m_Shaders.FindByName(current) : nullptr;
}

ScriptMapper* GetScriptMapper()
{
    // The slot yields a plain Object, so the class ID is compared before the downcast.
    Object* manager = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
    return manager && manager->GetClassID() == ClassID::ScriptMapper ? static_cast<ScriptMapper*>(manager) : nullptr;
}

const char* LookupShaderRename(const std::string& name)
{
    // Case and blanks count: " Diffuse" gives "Diffuse", while "Diffuse" itself matches no row and
    // gives null. The result is a string literal, so callers neither free it nor worry about its
    // lifetime.
    for (const ShaderRename& rename : kShaderRenames)
    {
        if (name == rename.oldName)
            return rename.currentName;
    }
    return nullptr;
}

Shader* FindShaderForDependency(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked)
{
    Shader* result = nullptr;
    {
        // Covers the search only. The parse after this block needs no scope, because
        // ParseIfUnloaded puts the name back itself.
        CurrentShaderNameScope keepName;
        if (baked)
        {
            const char* current = LookupShaderRename(name);
            // The walk may parse shaders that append nothing here (baked), but
            // it works on a copy all the same.
            const std::vector<PPtr<Shader>> list = dependencies;
            for (const PPtr<Shader>& reference : list)
            {
                Shader* shader = reference.Dereference();
                if (!shader)
                    continue;
                // The declared name is filled in by Parse, so an unloaded shader has to be parsed
                // before it can be compared. One whose parse is running returns at once, as Parse
                // clears the unloaded flag first.
                shader->ParseIfUnloaded();
                const std::string& declared = shader->GetShaderName();
                // Either name matches, so list order decides: for "Alpha/Diffuse", an earlier
                // "Transparent/Diffuse" beats a later exact match, unlike in FindShader.
                if (declared == name || (current && declared == current))
                {
                    result = shader;
                    break;
                }
            }
        }
        else if (ScriptMapper* mapper = GetScriptMapper())
            result = mapper->FindShader(name);
    }
    // A shader whose own parse is running has no form to offer: the chain
    // that led back to it ends here.
    if (!result || result->IsBeingParsed())
        return nullptr;
    // A shader from the mapper may still be unloaded here; one from the baked list has already had
    // its chance. Without a graphics device it stays unloaded and is returned all the same.
    result->ParseIfUnloaded();
    // A baked list is left as it was loaded. Otherwise instance IDs are compared, so repeated
    // lookups of one shader add a single entry.
    if (!baked && std::none_of(dependencies.begin(), dependencies.end(),
                               [&](const PPtr<Shader>& d) { return d.GetInstanceID() == result->GetInstanceID(); }))
        dependencies.push_back(PPtr<Shader>(result));
    return result;
}
