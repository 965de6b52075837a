/*
 * Opens the listed managed assemblies and resolves classes and methods in them by name. Loading
 * fills m_AssemblyImages first, because the catcher registration, the class table and the class-ID
 * maps all search it. General class lookups try the core library and then the images in list
 * order, while engine lookups read image 0 alone. The Require forms wrap the Find forms and add
 * only a log entry, so their callers still have to handle null.
 */
#include "Runtime/Scripting/ScriptingManager.h"

#include "Runtime/Scripting/ScriptCacheRegistry.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>

namespace
{
// Says how an entry of the common class list is looked up and whether a miss is logged. The
// enumerator names are part of the list's format, since the macros in FillCommonClasses paste an
// entry's last argument behind CommonLookup::.
enum class CommonLookup
{
    Required,
    Optional,
    Engine,
    EngineOptional,
    FloatArray,
};
} // namespace

ScriptingManager* GetScriptingManager()
{
    // The cast gives null both for an empty slot and for a manager of another type, so callers
    // need one test only.
    return dynamic_cast<ScriptingManager*>(GetManagerPtrFromContext(ManagerContext::kAotrunManager));
}

ScriptingClass* FindScriptingClass(const char* assemblyName, const char* nameSpace, const char* name)
{
    if (const ScriptingManager* manager = GetScriptingManager())
        return manager->FindScriptingClass(assemblyName, nameSpace, name);
    return ScriptingClassFromName(GetScriptingCorlibImage(), nameSpace, name);
}

ScriptingManager::ScriptingManager(MemLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_ScriptCaches(std::make_unique<ScriptCacheRegistry>())
{
}

ScriptingManager::~ScriptingManager()
{
    // The flag keeps a manager that was destroyed before it loaded from removing a hook it never
    // installed.
    if (m_InstalledLogHook)
        SetLogPreprocessHook(nullptr);
}

void ScriptingManager::LoadAssembliesAndClasses()
{
    // The images must be open before the next three steps, which find their classes through them.
    // The hook goes in last, so errors logged by the earlier steps do not pass through it.
    OpenAssemblies();
    RegisterUnhandledExceptionCatcher();
    FillCommonClasses();
    RebuildClassIDToScriptingClass();
    SetLogPreprocessHook(&ScriptingLogStackTraceHook);
    m_InstalledLogHook = true;
}

void ScriptingManager::OpenAssemblies()
{
    // Images keep the positions of their names, with null for a gap: the names A, empty, B give
    // the images A, null, B. Closing the gaps would shift the indices, and index 0 has to stay the
    // engine assembly.
    m_AssemblyImages.resize(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (m_AssemblyNames[i].empty())
            continue;
        m_AssemblyImages[i] = OpenScriptingAssemblyImage(GetScriptingDomain(), m_AssemblyNames[i].c_str());
    }
}

void ScriptingManager::RegisterUnhandledExceptionCatcher()
{
    ScriptingMethod method = FindScriptingMethodByName("KeltoEngine.dll", "KeltoEngine", "UnhandledExceptionHandler",
                                                       "RegisterUECatcher", 0);
    // An engine assembly without the catcher is accepted silently, and the load goes on.
    if (method.IsNull())
        return;
    // No target is set, so the method is called as a static one. If it throws, the exception is
    // logged and the load continues.
    ScriptingInvocation invocation(method);
    invocation.logException = true;
    invocation.Invoke();
}

void ScriptingManager::FillCommonClasses()
{
    auto lookUpClass = [this](const char* assembly, const char* nameSpace, const char* name,
                              CommonLookup lookup) -> ScriptingClass* {
        switch (lookup)
        {
        case CommonLookup::Required:
            return RequireScriptingClass(assembly, nameSpace, name);
        case CommonLookup::Optional:
            return FindScriptingClass(assembly, nameSpace, name);
        case CommonLookup::Engine:
            return GetEngineScriptingClass(name, nameSpace, false);
        case CommonLookup::EngineOptional:
            return GetEngineScriptingClass(name, nameSpace, true);
        case CommonLookup::FloatArray:
            // The list entry names the element class; what the table stores is the array class
            // made from it.
            return GetScriptingArrayClass(FindScriptingClass(assembly, nameSpace, name), 1);
        }
        return nullptr;
    };
    auto lookUpMethod = [this](const char* assembly, const char* nameSpace, const char* className,
                               const char* methodName, CommonLookup lookup) -> ScriptingMethod {
        // For methods only Optional is silent; every other kind logs a missing method.
        if (lookup == CommonLookup::Optional)
            return FindScriptingMethodByName(assembly, nameSpace, className, methodName, 0);
        return RequireScriptingMethod(assembly, nameSpace, className, methodName);
    };
    CommonScriptingClasses& table = m_CommonClasses;
// The included list is expanded here into one assignment per entry. The macros must be defined
// before the include and are undefined after it, so that they do not leak into later code.
#define KELTO_COMMON_CLASS(member, assembly, nameSpace, className, lookup)                                    \
    table.member = lookUpClass(assembly, nameSpace, className, CommonLookup::lookup);
#define KELTO_COMMON_METHOD(member, assembly, nameSpace, className, methodName, lookup)                       \
    table.member = lookUpMethod(assembly, nameSpace, className, methodName, CommonLookup::lookup);
#include "Runtime/Scripting/CommonScriptingClassList.h"
#undef KELTO_COMMON_CLASS
#undef KELTO_COMMON_METHOD
}

// The assembly name is ignored, so the first match wins: a class in the core library hides one
// with the same namespace and name in the engine assembly, even when the caller names the engine
// assembly.
ScriptingClass* ScriptingManager::FindScriptingClass(const char*, const char* nameSpace, const char* name) const
{
    if (ScriptingClass* klass = ScriptingClassFromName(GetScriptingCorlibImage(), nameSpace, name))
        return klass;
    for (ScriptingImage* image : m_AssemblyImages)
    {
        // A null image stands for an assembly that was not opened; it keeps its place in the list
        // and is passed over.
        if (!image)
            continue;
        if (ScriptingClass* klass = ScriptingClassFromName(image, nameSpace, name))
            return klass;
    }
    return nullptr;
}

ScriptingClass* ScriptingManager::RequireScriptingClass(const char* assemblyName, const char* nameSpace,
                                                        const char* name) const
{
    ScriptingClass* klass = FindScriptingClass(assemblyName, nameSpace, name);
    if (!klass)
        ErrorString(FormatString("Unable to find type [%s]%s.%s", assemblyName, nameSpace, name));
    return klass;
}

ScriptingMethod ScriptingManager::FindScriptingMethodByName(const char* assemblyName, const char* nameSpace,
                                                            const char* className, const char* methodName,
                                                            int searchFlags) const
{
    ScriptingClass* klass = FindScriptingClass(assemblyName, nameSpace, className);
    if (!klass)
        return ScriptingMethod{};
    // The -1 accepts any parameter count, so the name and the flags alone select the method.
    return FindScriptingMethodWithFlags(klass, methodName, -1, searchFlags);
}

ScriptingMethod ScriptingManager::RequireScriptingMethod(const char* assemblyName, const char* nameSpace,
                                                         const char* className, const char* methodName) const
{
    ScriptingMethod method = FindScriptingMethodByName(assemblyName, nameSpace, className, methodName, 0);
    if (method.IsNull())
        ErrorString(FormatString("Unable to find method %s in [%s]%s.%s", methodName, assemblyName, nameSpace,
                                 className));
    return method;
}

ScriptingClass* ScriptingManager::GetEngineScriptingClass(const char* name, const char* nameSpace,
                                                          bool optional) const
{
    // Without images the result is null and nothing is logged, even for a class that is not
    // optional.
    if (m_AssemblyImages.empty())
        return nullptr;
    // Unlike FindScriptingClass, this does not try the core library, so a core class of the same
    // name cannot be returned in place of the engine's. A null namespace means KeltoEngine.
    ScriptingClass* klass = ScriptingClassFromName(m_AssemblyImages[0], nameSpace ? nameSpace : "KeltoEngine", name);
    if (!klass && !optional)
        ErrorString(FormatString("Script Class %s couldn't be found! This might lead to random crashes later on!",
                                 name));
    return klass;
}

int ScriptingManager::GetScriptingImageIndex(ScriptingImage* image) const
{
    // The index is the position in the assembly-name list; if an image occurs twice, the first
    // position is returned.
    const auto found = std::find(m_AssemblyImages.begin(), m_AssemblyImages.end(), image);
    return found == m_AssemblyImages.end() ? -1 : static_cast<int>(found - m_AssemblyImages.begin());
}

ScriptingImage* ScriptingManager::GetScriptingImage(int index) const
{
    // The sign is tested before the cast to an unsigned type. With three images, 0 to 2 are valid,
    // and even those can give null for an assembly that did not open.
    if (index < 0 || static_cast<size_t>(index) >= m_AssemblyImages.size())
        return nullptr;
    return m_AssemblyImages[static_cast<size_t>(index)];
}
