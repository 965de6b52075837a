#include "ScriptingApi/Tests/ApiServicesScope.h"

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

ApiServicesScope::~ApiServicesScope()
{
    DestroySingleObject(m_Scripting);
    DestroySingleObject(m_Input);
}
} // namespace ApiTest
