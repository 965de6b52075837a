/*
 * Brings up a scripting manager for each test and records what is logged while it runs. SetUp
 * registers the classes, makes sure the message table exists, loads the assemblies and only then
 * starts recording; TearDown undoes this, objects first. The record is a process-wide list,
 * because the log hook is a plain function without access to a fixture.
 */
#include "Runtime/Scripting/Tests/ScriptCacheTestFixture.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Object.h"

#include <mutex>

namespace ScriptCacheTest
{
namespace
{
// Guards writes from logging threads. Logged() hands out the list without this lock, so read it
// once such threads have joined.
std::mutex s_LoggedMutex;

std::vector<LoggedEntry>& LoggedEntries()
{
    static std::vector<LoggedEntry> s_Logged;
    return s_Logged;
}

void RecordLogEntry(const std::string& message, std::string&, std::string&, int, std::string& file, int&, int mode,
                    int instanceID)
{
    std::lock_guard<std::mutex> lock(s_LoggedMutex);
    LoggedEntries().push_back({message, file, mode, instanceID});
}
} // namespace

std::vector<LoggedEntry>& ScriptCacheFixture::Logged() { return LoggedEntries(); }

void ScriptCacheFixture::SetUp()
{
    RegisterScriptCacheTestClasses();
    // The message slots of a cache follow the numbered messages.
    if (!GetMessageHandlerTable())
    {
        size_t count = 0;
        if (!GetMessageIdentifierList(count))
            RegisterAllMessageIdentifiers();
        InitializeMessageHandlers();
        // Remembered so that TearDown frees only a table made here.
        m_OwnsMessageTable = true;
    }
    m_Manager.Load({"KeltoEngine.dll", "Assembly-CSharp.dll"});
    // Drops whatever loading the manager logged.
    Logged().clear();
    SetLogPreprocessHook(&RecordLogEntry); // the manager removes it when it goes
}

void ScriptCacheFixture::TearDown()
{
    for (int32_t instanceID : m_Objects)
    {
        // Looked up by ID, so an object the test already destroyed is skipped.
        if (::Object* object = ::Object::FindByInstanceID(instanceID))
            DestroySingleObject(object);
    }
    m_Manager.Reset();
    Logged().clear();
    if (m_OwnsMessageTable)
    {
        CleanupMessageHandlers();
        ReleaseMessageIdentifierList();
    }
}

::Object& ScriptCacheFixture::MakeContext()
{
    TestScriptedAsset* object = KELTO_NEW(TestScriptedAsset, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    ::Object::AssignRuntimeInstanceID(object);
    m_Objects.push_back(object->GetInstanceID());
    return *object;
}
} // namespace ScriptCacheTest
