/*
 * Starts the object model for the whole process on the first call, making the calling thread the
 * main thread, and does nothing on later calls.
 */
#include "Runtime/IPhone/Tests/IPhoneTestEnvironment.h"

#include "Runtime/Scripting/ScriptingClasses.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/PlayerManagerClasses.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Threads/Thread.h"

#include <mutex>

namespace IPhoneTest
{
void StartObjectModelOnce()
{
    // The flag stays set even if a test later takes the object model down, so calling again does
    // not bring it back.
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        Thread::SetMainThreadID(Thread::GetCurrentThreadID());
        ObjectStaticInitialize();
        CreateEventManager();
        CreateCommonStringTable();
        RegisterObjectsClasses();
        RegisterPlayerManagerClasses();
        RegisterScriptingClasses();
        RegisterAllClasses();
        InputManager::InitializeClass();
    });
}
} // namespace IPhoneTest
