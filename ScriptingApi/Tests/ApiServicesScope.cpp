/*
 * Builds an input manager and a scripting manager for the life of a scope object and destroys them
 * with it. The scripting manager is given the engine assembly alone. A separate helper forms the
 * expected exception text from the classes that assembly's image holds.
 */
#include "ScriptingApi/Tests/ApiServicesScope.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

namespace ApiTest
{
ApiServicesScope::ApiServicesScope()
{
    m_Input = KELTO_NEW(InputManager, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(m_Input);
    SetManagerInContext(ManagerContext::kInputManager, m_Input);

    m_Scripting = KELTO_NEW(AotrunManager, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(m_Scripting);
    m_Scripting->ResetToDefaults();
    SetManagerInContext(ManagerContext::kAotrunManager, m_Scripting);
    m_Scripting->GetAssemblyNames() = {"KeltoEngine.dll"};
    // The engine classes other areas define are reported missing here.
    ConsoleCapture swallowMissingEntries;
    m_Scripting->AwakeAfterLoad(kAwakePlain);
}

std::string KeltoExceptionText(const std::string& message)
{
    const ScriptingManager* manager = GetScriptingManager();
    // Image 0 is the engine's when the scope is in place, as its list has one assembly. With no
    // manager or image, the System.Exception form is returned.
    ScriptingImage* image = manager ? manager->GetScriptingImage(0) : nullptr;
    const bool defined = image && aotrun_class_from_name(image, "KeltoEngine", "KeltoException");
    return (defined ? "KeltoEngine.KeltoException: " : "System.Exception: ") + message;
}

ApiServicesScope::~ApiServicesScope()
{
    // Destroyed in the reverse order of creation.
    DestroySingleObject(m_Scripting);
    DestroySingleObject(m_Input);
}
} // namespace ApiTest
