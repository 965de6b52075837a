/*
 * Supplies the managed and native classes that the scripting tests run against. On the managed
 * side, two images are added whose callbacks ask for their classes, and the registrations at the
 * end bind each C++ class to an assembly, a namespace and a managed name. On the native side,
 * callbacks are entered per class ID, and each one makes sure that its base class is registered
 * before its own. The IDs and names of both sides have to agree, since the class-ID maps pair a
 * native class with the managed class of the same name.
 */
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GlobalGameManager.h"

#include <mutex>

// Both asset classes are declared outside ScriptingTest, so these lines stay at global scope.
KELTO_IMPLEMENT_OBJECT(TestScriptedAsset)
KELTO_IMPLEMENT_OBJECT(TestOtherAsset)

namespace ScriptingTest
{
// Always throws, with the given text as the message of the exception.
void Player::Explode(Ref<System::String> message) { Raise<System::InvalidOperationException>(message->ToUtf8().c_str()); }

// The file name and line are fixed, so the logged position does not change when this source is
// edited. The mode is passed on as given.
void Player::Shout(Ref<System::String> text, int32_t mode) { LogMessage(text->ToUtf8().c_str(), 0, "Player.cs", 12, mode); }

int32_t Player::Add(int32_t a, int32_t b) { return a + b; }
// Returns its argument, which lets a test ask for either result.
bool Player::IsReady(bool ready) { return ready; }
void Player::Jump() { ++jumps; }

void RegisterScriptingTestImages()
{
    // Lets repeated calls pass without adding the images twice; a second thread calling at the
    // same time waits until the first is done.
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        // EngineObject, EngineComponent and EngineBehaviour have no line here; each is a base of a
        // class that has one.
        aotrun_add_image("KeltoEngine", [] {
            EngineTransform::GetClass();
            EngineScriptableObject::GetClass();
            EngineAudioSource::GetClass();
            KeltoException::GetClass();
            StackTraceUtility::GetClass();
            UnhandledExceptionHandler::GetClass();
        });
        aotrun_add_image("Assembly-CSharp", [] {
            Player::GetClass();
            ScriptTransform::GetClass();
            GameData::GetClass();
            Helper::GetClass();
            FakeList::GetClass();
        });
    });
}

namespace
{
// For classes that exist here only as an ID, a base and a name: there is no native type behind
// them, so the size given is that of the plain engine Object.
template<int32_t ID, int32_t Base>
void RegisterNamedClass(const char* name, bool isAbstract)
{
    RegisterClass(ID, Base, name, static_cast<int32_t>(sizeof(::Object)), nullptr, isAbstract);
}

void RegisterComponent()
{
    // The base has to be known before a class that derives from it. The check keeps it from being
    // registered again when another callback came first.
    if (!FindClassInfo(ClassID::EditorExtension))
        EditorExtension::RegisterClass();
    RegisterNamedClass<ClassID::Component, ClassID::EditorExtension>("Component", false);
}
void RegisterTransform()
{
    if (!FindClassInfo(ClassID::Component))
        RegisterComponent();
    RegisterNamedClass<ClassID::Transform, ClassID::Component>("Transform", false);
}
void RegisterBehaviour()
{
    if (!FindClassInfo(ClassID::Component))
        RegisterComponent();
    RegisterNamedClass<ClassID::Behaviour, ClassID::Component>("Behaviour", true);
}
void RegisterAudioBehaviour()
{
    if (!FindClassInfo(ClassID::Behaviour))
        RegisterBehaviour();
    RegisterNamedClass<ClassID::AudioBehaviour, ClassID::Behaviour>("AudioBehaviour", true);
}
// The calls recurse up to the first known base: with none registered, EditorExtension is entered
// first, then Component, Behaviour, AudioBehaviour and finally AudioSource.
void RegisterAudioSource()
{
    if (!FindClassInfo(ClassID::AudioBehaviour))
        RegisterAudioBehaviour();
    RegisterNamedClass<ClassID::AudioSource, ClassID::AudioBehaviour>("AudioSource", false);
}
void RegisterTimeManager()
{
    if (!FindClassInfo(ClassID::GlobalGameManager))
        GlobalGameManager::RegisterClass();
    RegisterNamedClass<ClassID::TimeManager, ClassID::GlobalGameManager>("TimeManager", false);
}
} // namespace

// AudioBehaviour has no callback of its own in this list; it is registered on the way to
// AudioSource.
void RegisterScriptingTestEngineClasses()
{
    RegisterClassCallbacks(ClassID::Component, &RegisterComponent, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID::Transform, &RegisterTransform, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID::Behaviour, &RegisterBehaviour, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID::AudioSource, &RegisterAudioSource, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID::TimeManager, &RegisterTimeManager, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(TestScriptedAsset::kClassID, &TestScriptedAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(TestOtherAsset::kClassID, &TestOtherAsset::RegisterClass, nullptr, nullptr, nullptr);
}
} // namespace ScriptingTest

using namespace ScriptingTest;

// Lookups use the three strings, not the C++ name: this class is found as Object in KeltoEngine.
KELTO_REGISTER_CLASS(ScriptingTest::EngineObject, "KeltoEngine", "KeltoEngine", "Object") {}
KELTO_REGISTER_CLASS(ScriptingTest::EngineComponent, "KeltoEngine", "KeltoEngine", "Component") {}
KELTO_REGISTER_CLASS(ScriptingTest::EngineTransform, "KeltoEngine", "KeltoEngine", "Transform") {}
KELTO_REGISTER_CLASS(ScriptingTest::EngineBehaviour, "KeltoEngine", "KeltoEngine", "Behaviour") {}
KELTO_REGISTER_CLASS(ScriptingTest::EngineScriptBehaviour, "KeltoEngine", "KeltoEngine", "ScriptBehaviour") {}
KELTO_REGISTER_CLASS(ScriptingTest::EngineScriptableObject, "KeltoEngine", "KeltoEngine", "ScriptableObject") {}
KELTO_REGISTER_CLASS(ScriptingTest::EngineAudioSource, "KeltoEngine", "KeltoEngine.Audio", "AudioSource") {}

KELTO_REGISTER_CLASS(ScriptingTest::Player, "Assembly-CSharp", "", "Player") {}
// The same short name as the engine's Transform; the assembly and the empty namespace keep the two
// apart.
KELTO_REGISTER_CLASS(ScriptingTest::ScriptTransform, "Assembly-CSharp", "", "Transform") {}
KELTO_REGISTER_CLASS(ScriptingTest::GameData, "Assembly-CSharp", "", "GameData") {}
KELTO_REGISTER_CLASS(ScriptingTest::Helper, "Assembly-CSharp", "", "Helper") {}
// The suffix `1 is how .NET names a generic type with one type parameter, although this class is
// not generic.
KELTO_REGISTER_CLASS(ScriptingTest::FakeList, "Assembly-CSharp", "", "List`1") {}
