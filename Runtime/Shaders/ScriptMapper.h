#pragma once
// ScriptMapper: the global manager (context slot 4) that maps shader names to
// the shader assets of the build. Code that needs a shader by name (built-in
// effects, render loops, Shader.Find, fallbacks and dependencies while a
// shader compiles) asks it; a name that finds nothing is retried with the
// current name of a renamed built-in shader.
//
// Serialized as "ScriptMapper": "m_Shaders" ("NameToObjectMap") with
// "m_ObjectToName", a map from shader reference to name in instance-ID order.
// Reading keeps the first entry of an instance ID and rebuilds the name index.
//
// Main thread only.

#include "Runtime/Objects/GlobalGameManager.h"
#include "Runtime/Objects/PPtr.h"

#include <map>
#include <string>
#include <vector>

class Shader;

class NameToObjectMap
{
public:
    static constexpr const char* kTypeName = "NameToObjectMap";

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Adds (or renames) an entry and indexes it.
    void Add(const PPtr<Shader>& shader, const std::string& name);
    // Among the entries called name (ascending instance ID) that resolve: the
    // last one not marked with hide flags 1, 4 and 8; when all are so marked,
    // the first. Null when none resolves.
    Shader* FindByName(const std::string& name) const;
    void Clear();
    const std::map<PPtr<Shader>, std::string>& GetObjectToName() const { return m_ObjectToName; }

private:
    void RebuildNameIndex();

    std::map<PPtr<Shader>, std::string> m_ObjectToName;
    std::multimap<std::string, PPtr<Shader>> m_NameToObject;
};

class ScriptMapper : public GlobalGameManager
{
    KELTO_DECLARE_OBJECT(ScriptMapper, GlobalGameManager)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    ScriptMapper(MemLabel label, ObjectCreationMode mode);
    ~ScriptMapper() override;

    // Its references do not keep shaders in use.
    bool IgnoreInDependencyScan() const override { return true; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The shader registered as name; else, for an old built-in name, the one
    // registered under its current name; else null.
    Shader* FindShader(const std::string& name) const;
    void AddShader(const PPtr<Shader>& shader, const std::string& name) { m_Shaders.Add(shader, name); }
    NameToObjectMap& GetShaders() { return m_Shaders; }

private:
    NameToObjectMap m_Shaders;
};

// The mapper of the manager context; null when none is loaded.
ScriptMapper* GetScriptMapper();

// The current name of an old built-in shader name (exact comparison); null
// when the name was never renamed.
const char* LookupShaderRename(const std::string& name);

// How a shader being compiled finds the shader called name: when baked, only
// among dependencies (by declared name, or the current name of an old one);
// otherwise through the script mapper, recording the result in dependencies
// once. The found shader is parsed first when it was unloaded; the parser's
// current shader name is kept. A shader whose own parse is running counts as
// not found.
Shader* FindShaderForDependency(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked);
