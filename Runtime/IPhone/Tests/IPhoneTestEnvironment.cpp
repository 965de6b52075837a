#include "Runtime/IPhone/Tests/IPhoneTestEnvironment.h"

#include "Runtime/Scripting/ScriptingClasses.h"

#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/PlayerManagerClasses.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Threads/Thread.h"

#include <mutex>

namespace IPhoneTest
{
void StartObjectModelOnce()
{
    // Tests standing on another area's support (the text engine) take the
    // object model down after them; the next user starts it again.
    if (GetInstanceIDMap())
        return;
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    CreateCommonStringTable();
    RegisterObjectsClasses();
    RegisterPlayerManagerClasses();
    RegisterScriptingClasses();
    RegisterAllClasses();
    static std::once_flag s_KeyNames;
    std::call_once(s_KeyNames, [] { InputManager::InitializeClass(); });
}
} // namespace IPhoneTest
