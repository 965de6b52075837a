/*
 * Turns the shader names that sources ask for into direct references between the shaders of a
 * build. The first pass parses each text and registers its declared name; the second resolves the
 * requested names against that complete map, so a shader can refer to one that comes later in the
 * list. The parse results then supply the names for the script mappers and the returned list.
 */
#include "Tools/DataBuilder/ShaderBaking.h"

#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Shadewright/ParseShaderText.h"
#include "Runtime/Shaders/Shadewright/ParsedShader.h"
#include "Runtime/Shaders/Shadewright/ShaderMessageSet.h"

#include "Runtime/GraphicsDevice/CurrentShaderName.h"

#include <algorithm>
#include <memory>

namespace
{
// The renderer kind that keeps every sub-program: only names are read here.
constexpr int kAnyRenderer = 4;

// Keeps the parse result next to its shader because the later passes still read it. The parse
// result is owned, the shader is not.
struct ParsedBuildShader
{
    Shader* shader;
    std::unique_ptr<Shadewright::ParserShader> parsed;
};

// The shader names the source asks for, in lookup order.
std::vector<std::string> RequestedNames(const Shadewright::ParserShader& parsed)
{
    std::vector<std::string> names;
    for (const auto& subShader : parsed.subShaders)
    {
        for (const auto& pass : subShader->passes)
        {
            if (pass->kind != Shadewright::ParserBasePass::kUsePass)
                continue;
            const std::string& text = static_cast<const Shadewright::ParserUsePass&>(*pass).text;
            // The part after the last slash names the pass: "Custom/Glass/BASE" asks for
            // "Custom/Glass". A text with no slash, or with only a leading one, names no shader
            // and is skipped.
            const size_t slash = text.rfind('/');
            if (slash != std::string::npos && slash != 0)
                names.push_back(text.substr(0, slash));
        }
    }
    if (!parsed.fallbackName.empty() && parsed.fallbackName != parsed.name)
        names.push_back(parsed.fallbackName);
    for (const auto& dependency : parsed.dependencies)
    {
        if (!dependency.second.empty())
            names.push_back(dependency.second);
    }
    return names;
}
} // namespace

std::vector<std::pair<Shader*, std::string>> BakeShaders(const std::vector<Object*>& objects,
                                                         const std::vector<ScriptMapper*>& mappers)
{
    // Parsing changes the current shader name, which is also read below when a text fails to
    // parse. The caller's value is put back after the loop.
    const std::string savedName = GetCurrentShaderName();
    std::vector<ParsedBuildShader> shaders;
    NameToObjectMap byName;
    for (Object* object : objects)
    {
        if (!object || object->GetClassID() != ClassID::Shader)
            continue;
        Shader* shader = static_cast<Shader*>(object);
        const std::string& text = shader->GetScriptText();
        ShaderMessageSet messages;
        auto parsed = Shadewright::ParseShaderText(text.data(), text.size(), kAnyRenderer, messages);
        if (!parsed)
        {
            // A text that does not parse is built as it is (it loads as the
            // error shader) and asks for no other shader; the name it
            // declared before the error still finds it.
            parsed = std::make_unique<Shadewright::ParserShader>();
            parsed->name = GetCurrentShaderName();
        }
        // A shader without a name cannot be found by others, but it is still kept, baked and
        // returned.
        if (!parsed->name.empty())
            byName.Add(PPtr<Shader>(shader), parsed->name);
        shaders.push_back({shader, std::move(parsed)});
    }
    SetCurrentShaderName(savedName);

    for (ParsedBuildShader& entry : shaders)
    {
        std::vector<PPtr<Shader>>& dependencies = entry.shader->GetDependencies();
        // Cleared first, so baking again rebuilds the list instead of extending it.
        dependencies.clear();
        for (const std::string& name : RequestedNames(*entry.parsed))
        {
            Shader* found = byName.FindByName(name);
            // The rename table is asked only after the exact name fails, so a shader of the build
            // that bears the old name wins.
            if (!found)
            {
                if (const char* current = LookupShaderRename(name))
                    found = byName.FindByName(current);
            }
            // Names that match nothing in the build are passed over without an error.
            if (!found || found == entry.shader)
                continue;
            const PPtr<Shader> reference(found);
            // The first request sets the position: UsePass A, fallback B, dependency A gives A, B.
            if (std::find(dependencies.begin(), dependencies.end(), reference) == dependencies.end())
                dependencies.push_back(reference);
        }
        entry.shader->SetBaked(true);
    }

    for (ScriptMapper* mapper : mappers)
    {
        for (const ParsedBuildShader& entry : shaders)
        {
            if (!entry.parsed->name.empty())
                mapper->AddShader(PPtr<Shader>(entry.shader), entry.parsed->name);
        }
    }

    std::vector<std::pair<Shader*, std::string>> declared;
    for (const ParsedBuildShader& entry : shaders)
        declared.emplace_back(entry.shader, entry.parsed->name);
    return declared;
}
