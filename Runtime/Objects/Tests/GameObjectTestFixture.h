#pragma once
// Shared set-up of the game object, message and transform tests: the object
// model fixture plus messages numbered and built, test component classes with
// recording message handlers, and helpers that build scenes.

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/Tests/ObjectTestFixture.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <functional>
#include <string>
#include <vector>

// Handles the transform, layer and add-component messages: each delivery
// appends "<label> <message>" (and " 0x<mask>" for an int argument) to the
// message log, then runs onMessage.
class RecordingComponent : public Kelto::Component
{
    KELTO_DECLARE_OBJECT_WITH_ID(RecordingComponent, Component, 4000, false)
    RecordingComponent(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}

    void AwakeAfterLoad(AwakeMode mode) override
    {
        Component::AwakeAfterLoad(mode);
        awakeModes.push_back(mode);
    }
    void Deactivate(int32_t) override
    {
        ++deactivations;
        if (onDeactivate)
            onDeactivate();
    }

    std::string label; // the game object's name when empty
    std::vector<int32_t> awakeModes;
    int deactivations = 0;
    std::function<void(int32_t messageIndex)> onMessage;
    std::function<void()> onDeactivate;
};

// Handles no message.
class PlainComponent : public Kelto::Component
{
    KELTO_DECLARE_OBJECT_WITH_ID(PlainComponent, Component, 4001, false)
    PlainComponent(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}
};

// A behaviour without fields of its own.
class TestBehaviour : public Behaviour
{
    KELTO_DECLARE_OBJECT_WITH_ID(TestBehaviour, Behaviour, 4002, false)
    TestBehaviour(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
    void SetEnabledForTest(bool enabled) { m_Enabled = enabled ? 1 : 0; }
};

// Stands in for the UI's layout transform (class 224).
class TestRectTransform : public Transform
{
    KELTO_DECLARE_OBJECT_WITH_ID(TestRectTransform, Transform, 224, false)
    TestRectTransform(MemLabel label, ObjectCreationMode mode) : Transform(label, mode) {}
    void AwakeAfterLoad(AwakeMode mode) override
    {
        Transform::AwakeAfterLoad(mode);
        awakeModes.push_back(mode);
    }
    void SaveWorldRect() override { ++savedRects; }
    void RestoreWorldRect() override { ++restoredRects; }
    void SetAnchoredPositionFromMerge(const Vector3f& position) override { anchoredFromMerge.push_back(position); }

    std::vector<int32_t> awakeModes;
    int savedRects = 0;
    int restoredRects = 0;
    std::vector<Vector3f> anchoredFromMerge;
};

// The log RecordingComponent writes to (cleared by every SetUp).
std::vector<std::string>& MessageLog();

// Element-wise comparisons within epsilon.
::testing::AssertionResult VectorsNear(const Vector3f& a, const Vector3f& b, float epsilon = 1e-4f);
::testing::AssertionResult MatricesNear(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon = 1e-4f);
// The same rotation within epsilon (q and -q are the same rotation).
::testing::AssertionResult SameRotation(const Quaternionf& a, const Quaternionf& b, float epsilon = 1e-4f);

// How many log entries carry exactly this message.
int CountLogged(const ConsoleCapture& capture, const std::string& message);

class GameObjectTest : public ObjectModelTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active game object with a Transform, made as code makes it.
    Kelto::GameObject& MakeObject(const char* name);
    // The same, placed under parent with its local values kept.
    Transform& MakeChild(const char* name, Transform& parent);
    // A game object made by its factory with no component and not woken, as
    // a loaded one looks before its repair.
    Kelto::GameObject& MakeBareObject(const char* name);
    // A component made by its factory and reset, not attached.
    template<class T>
    T& MakeLoose()
    {
        T* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kRegisterNow));
        object->ResetToDefaults();
        return *object;
    }
    // Adds a component of the class through the add-component service.
    template<class T>
    T& Add(Kelto::GameObject& gameObject)
    {
        return *static_cast<T*>(AddComponentOrFail(gameObject, T::kClassID));
    }
    RecordingComponent& AddRecorder(Kelto::GameObject& gameObject, const std::string& label = "");

private:
    Kelto::Component* AddComponentOrFail(Kelto::GameObject& gameObject, int32_t classID);
};
