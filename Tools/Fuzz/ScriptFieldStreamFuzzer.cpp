// libFuzzer target for the streamed read of script fields: the input is the
// field stream of one script class with a field of every kind the reader
// handles (one-byte values, numbers, a string, enums, the matrix, value
// structs, arrays and lists of numbers, strings, nested classes and structs,
// an animation curve, gradients and engine references). The input is read
// into an instance kept from run to run (in 16-byte blocks, so values cross
// block ends); what was read is written, read into a second instance and
// written again, and the two writes must be equal. Built by run-fuzz.sh
// (clang, -fsanitize=fuzzer,address,undefined).
//
// KELTO_FUZZ_WRITE_SEEDS=<folder> writes the seed corpus and exits.

#include "Runtime/Scripting/Tests/ScriptFieldStreamIO.h"
#include "Runtime/Scripting/Tests/ScriptFieldTestClasses.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"

#include "Runtime/Scripting/AotrunManager.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Managers/PlayerManagerClasses.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Threads/Thread.h"

#include "Platform/Aotrun/Handle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ScriptFieldTest;

namespace
{
int QuietConsole(int, const char*, va_list) { return 0; }

// The instances every run reads into: reused, as a reload reuses a live
// script's fields.
Aotrun::Handle<StreamScript>* s_Target = nullptr;
Aotrun::Handle<StreamScript>* s_Copy = nullptr;
// The same bytes also read as a script holding GUI styles and offsets.
Aotrun::Handle<StyleScript>* s_StyleTarget = nullptr;
Aotrun::Handle<StyleScript>* s_StyleCopy = nullptr;

std::vector<uint8_t> WriteFields(ScriptingObjectPtr instance)
{
    return WriteScriptFields(instance, StreamScript::GetClass());
}

bool ReadFields(ScriptingObjectPtr instance, const uint8_t* data, size_t size)
{
    return ReadScriptFields(instance, StreamScript::GetClass(), data, size);
}

void WriteSeeds(const std::string& folder)
{
    Aotrun::Ref<StreamScript> script = Aotrun::New<StreamScript>();
    WriteBytesToFile(nullptr, 0, folder + "/empty");
    const std::vector<uint8_t> defaults = WriteFields(script.Get());
    WriteBytesToFile(defaults.data(), defaults.size(), folder + "/defaults");

    script->flag = true;
    script->tiny = -3;
    script->count = 12;
    script->precise = -0.125;
    script->title = System::String::New("title");
    script->mode = Mode::Busy;
    script->tint = Tint::Blue;
    float* cells = &script->matrix.c0.x;
    for (int i = 0; i < 16; ++i)
        cells[i] = static_cast<float>(i) * 0.5f;
    script->color32.rgba = 0x80402010u;
    script->switches = Aotrun::Array<bool>::New(3);
    (*script->switches)[1] = true;
    script->names = Aotrun::Array<Aotrun::Ref<System::String>>::New(2);
    (*script->names)[0] = System::String::New("first");
    script->values = Aotrun::New<List<int32_t>>();
    script->values->Add(5);
    script->values->Add(-6);
    script->longs = Aotrun::New<List<int64_t>>();
    script->longs->Add(int64_t(1) << 40);
    script->longArray = Aotrun::Array<int64_t>::New(1);
    script->matrices = Aotrun::Array<Matrix4x4>::New(1);
    script->holders = Aotrun::Array<Aotrun::Ref<Holder>>::New(2);
    (*script->holders)[0] = Aotrun::New<Holder>();
    script->inners = Aotrun::New<List<Inner>>();
    script->inners->Add(Inner{});
    script->curve = Aotrun::New<ScriptFieldTest::AnimationCurve>();
    static_cast<::AnimationCurve*>(script->curve->m_Ptr)->AddKey(Keyframe(0.5f, 1.0f, 0.0f, 2.0f));
    static_cast<::AnimationCurve*>(script->curve->m_Ptr)->AddKey(Keyframe(1.5f, -1.0f, 2.0f, 0.0f));
    script->gradients = Aotrun::Array<Aotrun::Ref<ScriptFieldTest::Gradient>>::New(1);
    (*script->gradients)[0] = Aotrun::New<ScriptFieldTest::Gradient>();
    const std::vector<uint8_t> rich = WriteFields(script.Get());
    WriteBytesToFile(rich.data(), rich.size(), folder + "/rich");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    CreateCommonStringTable();
    RegisterObjectsClasses();
    RegisterPlayerManagerClasses();
    RegisterScriptingClasses();
    ScriptingTest::RegisterScriptingTestEngineClasses();
    RegisterAllClasses();
    RegisterAllMessageIdentifiers();
    InitializeMessageHandlers();
    ScriptingTest::RegisterScriptingTestImages();
    const char* const arguments[] = {""};
    InitializeScriptingRuntime("/kelto/config/Managed", "/kelto/Data/Managed", 1, arguments);
    RegisterScriptFieldTestClasses();

    auto* manager = KELTO_NEW(AotrunManager, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(manager);
    manager->ResetToDefaults();
    SetManagerInContext(ManagerContext::kAotrunManager, manager);
    manager->GetAssemblyNames() = {"KeltoEngine.dll", "Assembly-CSharp.dll"};
    SetConsoleOutputHook(&QuietConsole);
    manager->AwakeAfterLoad(kAwakePlain);

    if (const char* seeds = std::getenv("KELTO_FUZZ_WRITE_SEEDS"))
    {
        SetConsoleOutputHook(nullptr);
        WriteSeeds(seeds);
        std::exit(0);
    }
    s_Target = new Aotrun::Handle<StreamScript>(Aotrun::New<StreamScript>());
    s_Copy = new Aotrun::Handle<StreamScript>(Aotrun::New<StreamScript>());
    s_StyleTarget = new Aotrun::Handle<StyleScript>(Aotrun::New<StyleScript>());
    s_StyleCopy = new Aotrun::Handle<StyleScript>(Aotrun::New<StyleScript>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Aotrun::Ref<StreamScript> target = s_Target->Get();
    ReadFields(target.Get(), data, size);
    const std::vector<uint8_t> first = WriteFields(target.Get());
    Aotrun::Ref<StreamScript> copy = s_Copy->Get();
    if (!ReadFields(copy.Get(), first.data(), first.size()))
    {
        std::fprintf(stderr, "A stream the writer made does not read back cleanly (%zu bytes)\n", first.size());
        std::abort();
    }
    if (WriteFields(copy.Get()) != first)
    {
        std::fprintf(stderr, "Writing what was read back gives other bytes\n");
        std::abort();
    }

    ScriptingClass* styleClass = StyleScript::GetClass();
    Aotrun::Ref<StyleScript> styles = s_StyleTarget->Get();
    ReadScriptFields(styles.Get(), styleClass, data, size);
    const std::vector<uint8_t> styleBytes = WriteScriptFields(styles.Get(), styleClass);
    Aotrun::Ref<StyleScript> styleCopy = s_StyleCopy->Get();
    if (!ReadScriptFields(styleCopy.Get(), styleClass, styleBytes.data(), styleBytes.size()) ||
        WriteScriptFields(styleCopy.Get(), styleClass) != styleBytes)
    {
        std::fprintf(stderr, "GUI styles written do not read back to the same bytes\n");
        std::abort();
    }
    return 0;
}
