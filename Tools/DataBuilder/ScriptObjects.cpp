/*
 * Ties managed classes to the native objects of a build. GetScriptAsset makes one script asset per
 * class and notes it in m_ScriptAssets. PrepareScripts later walks that list, places assets that
 * have no file yet, and enters them and their assemblies in each AotrunManager among m_Locations.
 * An asset must therefore be requested before PrepareScripts runs to be included. The two free
 * functions work on names alone and keep no state.
 */
#include "Tools/DataBuilder/ScriptObjects.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Scripting/AotrunManager.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"

#include <algorithm>

namespace
{
const char kEngineImageName[] = "KeltoEngine";
const char kMainDataFile[] = "mainData";
} // namespace

ScriptingClass* FindDescribedScriptClass(const std::string& name, std::string& error)
{
    ScriptingDomain* domain = GetScriptingDomain();
    if (!domain)
    {
        error = "script class '" + name + "': this program has no scripting runtime (it links no game)";
        return nullptr;
    }
    // Splits at the last dot, so "A.B.C" means class "C" in namespace "A.B".
    const size_t dot = name.rfind('.');
    // The first image with a match wins, so a game class hides an engine class of the same name.
    // An ambiguous bare name in the game image fails at once, without a look at the engine image.
    for (const char* imageName : {kGameImageName, kEngineImageName})
    {
        ScriptingImage* image = OpenScriptingAssemblyImage(domain, imageName);
        if (!image)
            continue;
        if (dot != std::string::npos)
        {
            const std::string nameSpace = name.substr(0, dot), className = name.substr(dot + 1);
            if (ScriptingClass* klass = ScriptingClassFromName(image, nameSpace.c_str(), className.c_str()))
                return klass;
            // A qualified name is never retried as a bare one; only the next image is tried.
            continue;
        }
        const std::vector<ScriptingClass*> found = FindScriptingClassesByName(image, name.c_str());
        if (found.size() > 1)
        {
            error = "script class '" + name + "' is in several namespaces of " + imageName + ": name it with its namespace";
            return nullptr;
        }
        if (found.size() == 1)
            return found.front();
    }
    error = "no script class '" + name + "' in " + kGameImageName + " or " + kEngineImageName;
    return nullptr;
}

bool FitsScriptReference(Object& target, const std::string& className)
{
    // With a managed object present, its class chain alone decides. A mismatch returns false
    // without trying the native class names.
    if (ScriptingObjectPtr wrapper = InstanceIDToScriptingObject(target.GetInstanceID()))
    {
        for (ScriptingClass* klass = GetScriptingObjectClass(wrapper); klass; klass = GetScriptingClassParent(klass))
        {
            if (className == GetScriptingClassName(klass))
                return true;
        }
        return false;
    }
    // An engine class without a managed class: by its native names.
    for (int32_t classID = target.GetClassID(); classID >= 0; classID = GetSuperClassID(classID))
    {
        // The target's own class is compared first, then each base, until a negative ID ends the
        // chain.
        if (ClassIDToName(classID) == className)
            return true;
    }
    return false;
}

ScriptAsset* DataBuilder::GetScriptAsset(RtClass* klass)
{
    // Classes are matched by pointer, so repeated requests for a class lead to the same asset
    // instead of a second one.
    for (const auto& [known, instanceID] : m_ScriptAssets)
    {
        if (known == klass)
            return dynamic_cast<ScriptAsset*>(Object::FindByInstanceID(instanceID));
    }
    ScriptAsset* script = CreateScriptAssetForClass(klass);
    // Outside a player no scripting manager has opened the class's assembly.
    if (script->GetClass() != klass)
        script->SetClass(klass);
    script->SetName(GetScriptingClassName(klass));
    AdoptObject(*script);
    // The ID is kept rather than the pointer, and each later use looks the object up again.
    m_ScriptAssets.push_back({klass, script->GetInstanceID()});
    return script;
}

bool DataBuilder::PrepareScripts()
{
    if (m_ScriptAssets.empty())
        return true;
    // The main data file is preferred as home for unplaced assets, then the first file of the
    // build.
    const std::string home = HasFile(kMainDataFile) ? kMainDataFile : m_Files.empty() ? "" : m_Files.front().name;
    std::vector<ScriptAsset*> scripts;
    for (const auto& [klass, instanceID] : m_ScriptAssets)
    {
        ScriptAsset* script = dynamic_cast<ScriptAsset*>(Object::FindByInstanceID(instanceID));
        if (!script)
            continue;
        // Assets already placed stay in their file. An ID of 0 from AddObject means failure, and
        // its message in m_Error is passed on with the class name in front.
        if (!IsPlaced(*script) && AddObject(home, *script) == 0)
            return Fail("script asset of '" + script->GetScriptFullClassName() + "': " + m_Error);
        scripts.push_back(script);
    }
    for (const auto& [instanceID, location] : m_Locations)
    {
        AotrunManager* manager = dynamic_cast<AotrunManager*>(Object::FindByInstanceID(instanceID));
        if (!manager)
            continue;
        std::vector<std::string>& assemblies = manager->GetAssemblyNames();
        const std::string engine = std::string(kEngineImageName) + ".dll";
        // The engine assembly goes to the front of the list, script assemblies to the end. The
        // search before each insertion keeps a name from being listed twice when scripts share an
        // assembly or the list already has it.
        if (std::find(assemblies.begin(), assemblies.end(), engine) == assemblies.end())
            assemblies.insert(assemblies.begin(), engine);
        for (ScriptAsset* script : scripts)
        {
            manager->GetScripts().insert(script->GetInstanceID());
            const std::string& assembly = script->GetAssemblyName();
            if (std::find(assemblies.begin(), assemblies.end(), assembly) == assemblies.end())
                assemblies.push_back(assembly);
        }
    }
    return true;
}
