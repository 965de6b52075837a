// The maps between engine class IDs and the managed classes that stand for them.
#include "Runtime/Scripting/ScriptingManager.h"

#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace
{
// Compares name and namespace exactly, including case; a class that reports no name or no
// namespace matches nothing.
bool IsNamed(ScriptingClass* klass, const char* nameSpace, const char* name)
{
    const char* klassName = GetScriptingClassName(klass);
    const char* klassNamespace = GetScriptingClassNamespace(klass);
    return klassName && klassNamespace && std::strcmp(klassName, name) == 0 &&
           std::strcmp(klassNamespace, nameSpace) == 0;
}

bool ClassLess(const std::pair<ScriptingClass*, int32_t>& a, const std::pair<ScriptingClass*, int32_t>& b)
{
    // Only the class pointer counts, so a search key may carry any ID. std::less is used because
    // it orders unrelated pointers consistently, which the built-in comparison does not promise.
    return std::less<ScriptingClass*>()(a.first, b.first);
}
} // namespace

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    std::vector<int32_t> classIDs;
    FindAllDerivedClasses(ClassID::Object, classIDs, false);
    int32_t highest = -1;
    for (int32_t classID : classIDs)
        highest = std::max(highest, classID);
    // The table is indexed directly by class ID, so a highest ID of 114 needs 115 slots; IDs that
    // no class uses stay null. With no classes at all, one null slot remains.
    m_ClassIDToScriptingClass.assign(static_cast<size_t>(highest + 1 > 0 ? highest + 1 : 1), nullptr);
    m_ScriptingClassToClassID.clear();

    ScriptingClass* engineObject = FindScriptingClass("KeltoEngine.dll", "KeltoEngine", "Object");
    // Finds the managed class that has the engine class's own name, first in KeltoEngine and then
    // in KeltoEngine.Audio. The base-class test rejects an unrelated type that merely shares the
    // name, which can turn up because the lookup also searches other assemblies.
    auto candidateOf = [&](int32_t classID) -> ScriptingClass* {
        const std::string& name = ClassIDToName(classID);
        if (name.empty())
            return nullptr;
        ScriptingClass* klass = FindScriptingClass("KeltoEngine.dll", "KeltoEngine", name.c_str());
        if (!klass)
            klass = FindScriptingClass("KeltoEngine.dll", "KeltoEngine.Audio", name.c_str());
        return klass && ScriptingClassIsSubclassOf(klass, engineObject) ? klass : nullptr;
    };

    for (int32_t classID : classIDs)
    {
        // A class without a managed counterpart borrows one: if ID 20 has none but its parent 8
        // does, slot 20 holds the class of 8. The slot stays null when the root has none either.
        ScriptingClass* own = candidateOf(classID);
        ScriptingClass* entry = own;
        // The nearest engine ancestor with a managed class of its own; the
        // root (class 0) is asked last.
        for (int32_t ancestor = classID; !entry && ancestor != ClassID::Object;)
        {
            ancestor = GetSuperClassID(ancestor);
            entry = candidateOf(ancestor);
        }
        m_ClassIDToScriptingClass[static_cast<size_t>(classID)] = entry;
        // Borrowed classes are left out, so the reverse map leads from the class of 8 back to 8
        // and not to 20.
        if (own)
            m_ScriptingClassToClassID.emplace_back(own, classID);
    }
    // ScriptingClassToClassID does a binary search and needs this order. Should two IDs share a
    // class, the stable sort keeps the one registered first in front, and the search finds that
    // one.
    std::stable_sort(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(), &ClassLess);
}

ScriptingClass* ScriptingManager::ClassIDToScriptingClass(int32_t classID) const
{
    if (classID < 0 || static_cast<size_t>(classID) >= m_ClassIDToScriptingClass.size())
        return nullptr;
    return m_ClassIDToScriptingClass[static_cast<size_t>(classID)];
}

int32_t ScriptingManager::ScriptingClassToClassID(ScriptingClass* klass) const
{
    const std::pair<ScriptingClass*, int32_t> key(klass, 0);
    const auto found =
        std::lower_bound(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(), key, &ClassLess);
    // The search stops at the first entry not below klass, which may belong to another class, so
    // equality still has to be checked.
    if (found == m_ScriptingClassToClassID.end() || found->first != klass)
        return -1;
    return found->second;
}

int32_t ScriptingManager::GetClassIDFromScriptingClass(ScriptingClass* klass) const
{
    ScriptingClass* engineObject = m_CommonClasses.engineObject;
    // Covers calls made while the class table has no engine object class yet.
    if (!engineObject)
        engineObject = FindScriptingClass("KeltoEngine.dll", "KeltoEngine", "Object");
    ScriptingClass* scriptBehaviour = m_CommonClasses.scriptBehaviour;
    ScriptingClass* scriptableObject = m_CommonClasses.scriptableObject;
    const int32_t classCount = static_cast<int32_t>(m_ClassIDToScriptingClass.size());

    // A null klass skips the loop and gives this -1.
    int32_t candidate = -1;
    for (ScriptingClass* current = klass; current; current = GetScriptingClassParent(current))
    {
        // Tested at every level, so a class outside the KeltoEngine.Object hierarchy gives -1
        // however its name reads.
        if (!ScriptingClassIsSubclassOf(current, engineObject))
            return -1;
        // Both script bases share one engine class, so ScriptableObject is looked up under the
        // name ScriptBehaviour.
        const char* name = IsNamed(current, "KeltoEngine", "ScriptableObject") ? "ScriptBehaviour"
                                                                               : GetScriptingClassName(current);
        candidate = NameToClassID(name);
        // The name is no engine class, or its ID lies outside the map, as with most script
        // classes; the base class is tried next.
        if (candidate < 0 || candidate >= classCount)
            continue;
        const bool isScriptClass = (scriptBehaviour && ScriptingClassIsSubclassOf(current, scriptBehaviour)) ||
                                   (scriptableObject && ScriptingClassIsSubclassOf(current, scriptableObject));
        // For a script class named like an ordinary engine class, the first test is true and this
        // one false, so the walk goes on up to the script base, where both are true and 114 is
        // returned.
        const bool candidateIsScript = IsDerivedFrom(candidate, ClassID::ScriptBehaviour);
        // A script class named like an engine class is no engine class, and
        // an engine-side script base is only taken for a script class.
        if (isScriptClass == candidateIsScript)
            return candidate;
    }
    return candidate;
}
