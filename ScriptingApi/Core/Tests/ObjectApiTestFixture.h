#pragma once
// Shared set-up of the object API tests: the object model with the player's
// managers, the scripting runtime with the engine image and a loaded
// scripting manager, a delayed-call manager on a virtual clock, a few tags,
// and small native and script classes that the tests attach.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/Transform.h"

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class DelayedCallManager;

// A behaviour that counts its updates while it is in the update list.
class ApiTestBehaviour : public Behaviour
{
    KELTO_DECLARE_OBJECT_WITH_ID(ApiTestBehaviour, Behaviour, 4050, false)
    ApiTestBehaviour(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override { inUpdateList = true; }
    void RemoveFromManager() override { inUpdateList = false; }

    bool inUpdateList = false;
};

// Stands for the camera (class 20), and a class derived from it.
class ApiTestCamera : public Behaviour
{
    KELTO_DECLARE_OBJECT_WITH_ID(ApiTestCamera, Behaviour, 20, false)
    ApiTestCamera(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

class ApiTestDerivedCamera : public ApiTestCamera
{
    KELTO_DECLARE_OBJECT_WITH_ID(ApiTestDerivedCamera, ApiTestCamera, 4051, false)
    ApiTestDerivedCamera(MemLabel label, ObjectCreationMode mode) : ApiTestCamera(label, mode) {}
};

// Stands for the UI's layout transform (class 224).
class ApiTestRectTransform : public Transform
{
    KELTO_DECLARE_OBJECT_WITH_ID(ApiTestRectTransform, Transform, 224, false)
    ApiTestRectTransform(MemLabel label, ObjectCreationMode mode) : Transform(label, mode) {}
};

namespace ApiTest
{
using namespace Aotrun;

// A script class: its methods record what messages bring.
class Receiver : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Receiver, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, int32_t, hits);
    KELTO_FIELD(public, float, lastAmount);
    KELTO_METHOD(public, void, OnHit, ());
    KELTO_METHOD(public, void, TakeDamage, (float amount));
    KELTO_METHOD(public, void, Rename, (Ref<System::String> name));
    KELTO_METHOD(public, void, Explode, ());
    KELTO_METHOD(public, void, DestroySelf, ());
    // Logs "shout" through KeltoEngine.Debug.
    KELTO_METHOD(public, void, Shout, ());
};

// Also implements System.IDisposable.
class OtherReceiver : public Receiver
{
    KELTO_MANAGED_CLASS(OtherReceiver, Receiver)
    KELTO_METHOD(public, void, Dispose, ());
};

// Messages of every script call made by the receivers.
std::vector<std::string>& ReceiverLog();

// Runs body; answers "Class: message" of the managed exception it raised, or
// "nothing".
template<class Body>
std::string RaisedMessage(Body&& body)
{
    try
    {
        body();
    }
    catch (const ManagedException& raised)
    {
        Ref<System::Exception> exception = Cast<System::Exception>(raised.Get());
        return std::string(exception->GetRtClass()->name) + ": " + exception->get_Message()->ToUtf8();
    }
    return "nothing";
}
} // namespace ApiTest

class ObjectApiTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A native game object with a Transform, active, named name.
    static Kelto::GameObject& MakeObject(const char* name);
    // The same under parent (local values kept).
    static Kelto::GameObject& MakeChild(const char* name, Kelto::GameObject& parent);
    // The wrapper of a native object, as scripts get it.
    template<class T>
    static Aotrun::Ref<T> Wrap(Object* object);
    // A script component of class T on the game object, its instance linked.
    template<class T>
    static Aotrun::Ref<T> AddScript(Kelto::GameObject& gameObject);
    // Runs the delayed calls that are due (every pass).
    static void RunDelayedCalls();
    // Moves the delayed calls' clock: seconds later, the next frame.
    static void AdvanceClock(double seconds);
    static DelayedCallManager& DelayedCalls();

    static Object* AddScriptComponent(Kelto::GameObject& gameObject, System::Object* instance);
};

// GetOrCreateScriptingWrapper, kept out of this header's includes.
System::Object* ApiTestWrapperOf(Object* object);

template<class T>
Aotrun::Ref<T> ObjectApiTest::Wrap(Object* object)
{
    return Aotrun::Ref<T>(static_cast<T*>(ApiTestWrapperOf(object)));
}

template<class T>
Aotrun::Ref<T> ObjectApiTest::AddScript(Kelto::GameObject& gameObject)
{
    Aotrun::Ref<T> instance(static_cast<T*>(Aotrun::CreateInstance(T::GetClass())));
    AddScriptComponent(gameObject, instance.Get());
    return instance;
}
