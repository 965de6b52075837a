#pragma once
// Stand-ins for the engine component classes the component rules name, under
// the engine's class IDs and names (the rules find classes by name), and a
// fixture that registers them beside the game object test classes. Script
// classes are opaque stand-in records that a fake script-component table
// answers for.

#include "Runtime/Objects/Tests/GameObjectTestFixture.h"

#include "Runtime/Objects/ScriptComponentHooks.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace RulesStandIns
{
#define KELTO_RULES_COMPONENT(Name, Base, id, isAbstract)                                                      \
    class Name : public Base                                                                                  \
    {                                                                                                         \
        KELTO_DECLARE_OBJECT_WITH_ID(Name, Base, id, isAbstract)                                              \
        Name(MemLabel label, ObjectCreationMode mode) : Base(label, mode) {}                                  \
    };

using Kelto::Component;
KELTO_RULES_COMPONENT(Renderer, Component, 25, true)
KELTO_RULES_COMPONENT(MeshRenderer, Renderer, 23, false)
KELTO_RULES_COMPONENT(TextMesh, Component, 102, false)
KELTO_RULES_COMPONENT(Rigidbody, Component, 54, false)
KELTO_RULES_COMPONENT(Joint, Component, 57, true)
KELTO_RULES_COMPONENT(HingeJoint, Joint, 59, false)
KELTO_RULES_COMPONENT(FixedJoint, Joint, 138, false)
KELTO_RULES_COMPONENT(Collider, Component, 56, true)
KELTO_RULES_COMPONENT(BoxCollider, Collider, 65, false)
KELTO_RULES_COMPONENT(Rigidbody2D, Component, 50, false)
KELTO_RULES_COMPONENT(Collider2D, Component, 53, true)
KELTO_RULES_COMPONENT(BoxCollider2D, Collider2D, 61, false)
KELTO_RULES_COMPONENT(Joint2D, Component, 230, true)
KELTO_RULES_COMPONENT(HingeJoint2D, Joint2D, 233, false)
KELTO_RULES_COMPONENT(AudioBehaviour, Component, 180, true)
KELTO_RULES_COMPONENT(AudioListener, AudioBehaviour, 81, false)
KELTO_RULES_COMPONENT(AudioSource, AudioBehaviour, 82, false)
KELTO_RULES_COMPONENT(AudioLowPassFilter, Component, 169, false)
KELTO_RULES_COMPONENT(Texture2D, EditorExtension, 28, false)
#undef KELTO_RULES_COMPONENT

// A behaviour, so that it can be switched off.
class Camera : public Behaviour
{
    KELTO_DECLARE_OBJECT_WITH_ID(Camera, Behaviour, 20, false)
    Camera(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
    void SetEnabledForTest(bool enabled) { m_Enabled = enabled ? 1 : 0; }
};

// The script component: its script class is set by the fake table; its
// destroy message runs onDestroy.
class ScriptBehaviour : public Behaviour
{
    KELTO_DECLARE_OBJECT_WITH_ID(ScriptBehaviour, Behaviour, 114, false)
    ScriptBehaviour(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
    void WillDestroyComponent() override
    {
        destroying = true;
        Behaviour::WillDestroyComponent();
        if (onDestroy)
            onDestroy(*this);
    }

    RtClass* scriptClass = nullptr;
    bool destroying = false;
    std::function<void(ScriptBehaviour&)> onDestroy;
};
} // namespace RulesStandIns

// A stand-in script class: a name, a base, the class its single-instance
// attribute names and the classes its requirement attributes name.
struct FakeScriptClass
{
    explicit FakeScriptClass(std::string className, FakeScriptClass* baseClass = nullptr)
        : name(std::move(className)), base(baseClass)
    {
    }

    std::string name;
    FakeScriptClass* base = nullptr;
    FakeScriptClass* disallowMultiple = nullptr;
    std::vector<FakeScriptClass*> required;
    // A required engine class is named by its ID (no script class).
    int32_t engineClassID = -1;
};

inline RtClass* AsScriptingClass(FakeScriptClass& klass) { return reinterpret_cast<RtClass*>(&klass); }

class ComponentRulesTest : public GameObjectTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The class names of the game object's components, in list order.
    static std::vector<std::string> ClassNames(Kelto::GameObject& gameObject);
    // A script component of the stand-in class, through the rules.
    static Kelto::Component* AddScript(Kelto::GameObject& gameObject, FakeScriptClass& klass, std::string* error);
};
