#include "Runtime/Objects/Tests/ComponentRulesTestFixture.h"

#include "Runtime/Objects/ComponentRules.h"

using namespace RulesStandIns;

KELTO_IMPLEMENT_OBJECT(Renderer)
KELTO_IMPLEMENT_OBJECT(MeshRenderer)
KELTO_IMPLEMENT_OBJECT(TextMesh)
KELTO_IMPLEMENT_OBJECT(Rigidbody)
KELTO_IMPLEMENT_OBJECT(Joint)
KELTO_IMPLEMENT_OBJECT(HingeJoint)
KELTO_IMPLEMENT_OBJECT(FixedJoint)
KELTO_IMPLEMENT_OBJECT(Collider)
KELTO_IMPLEMENT_OBJECT(BoxCollider)
KELTO_IMPLEMENT_OBJECT(Rigidbody2D)
KELTO_IMPLEMENT_OBJECT(Collider2D)
KELTO_IMPLEMENT_OBJECT(BoxCollider2D)
KELTO_IMPLEMENT_OBJECT(Joint2D)
KELTO_IMPLEMENT_OBJECT(HingeJoint2D)
KELTO_IMPLEMENT_OBJECT(AudioBehaviour)
KELTO_IMPLEMENT_OBJECT(AudioListener)
KELTO_IMPLEMENT_OBJECT(AudioSource)
KELTO_IMPLEMENT_OBJECT(AudioLowPassFilter)
KELTO_IMPLEMENT_OBJECT(Texture2D)
KELTO_IMPLEMENT_OBJECT(Camera)
KELTO_IMPLEMENT_OBJECT(ScriptBehaviour)

namespace
{
// Undoes the cast of AsScriptingClass. The pointer must not be null, since the result is a
// reference.
FakeScriptClass& Fake(RtClass* klass) { return *reinterpret_cast<FakeScriptClass*>(klass); }

// Null until FakeSetScriptClass has run for the component. The cast is unchecked, so only a
// ScriptBehaviour may be passed.
RtClass* FakeGetScriptClass(Kelto::Component& component)
{
    return static_cast<ScriptBehaviour&>(component).scriptClass;
}

System::Object* FakeGetScriptInstance(Kelto::Component& component)
{
    // Any non-null marker: the stand-in has an instance once it has a class.
    return reinterpret_cast<System::Object*>(static_cast<ScriptBehaviour&>(component).scriptClass);
}

std::string FakeClassName(RtClass* klass) { return Fake(klass).name; }

// Walks up from the class itself, so a class counts as its own subclass. For Unit with base
// SingleBase, asked about SingleBase, the first step misses and the second matches.
bool FakeIsSubclassOf(RtClass* klass, RtClass* base)
{
    for (FakeScriptClass* each = &Fake(klass); each; each = each->base)
        if (AsScriptingClass(*each) == base)
            return true;
    return false;
}

// Reads the class's own record only and does not look at its bases; null means that no
// single-instance class is named.
RtClass* FakeDisallowMultiple(RtClass* klass) { return Fake(klass).disallowMultiple ? AsScriptingClass(*Fake(klass).disallowMultiple) : nullptr; }

void FakeRequired(RtClass* klass, std::vector<RtClass*>& required)
{
    // Null entries are passed on in their place, so that the rules meet them too.
    for (FakeScriptClass* each : Fake(klass).required)
        required.push_back(each ? AsScriptingClass(*each) : nullptr);
}

// An engineClassID of 0 or more names an engine class and leaves the script class null: 54 gives
// Rigidbody. The default -1 makes the record itself the script to add, on a ScriptBehaviour.
bool FakeResolveRequired(RtClass* required, int32_t& classID, RtClass*& scriptClass)
{
    if (Fake(required).engineClassID >= 0)
    {
        classID = Fake(required).engineClassID;
        scriptClass = nullptr;
        return true;
    }
    classID = ScriptBehaviour::kClassID;
    scriptClass = required;
    return true;
}

void FakeSetScriptClass(Kelto::Component& component, RtClass* klass)
{
    static_cast<ScriptBehaviour&>(component).scriptClass = klass;
}

// WillDestroyComponent sets the flag before it calls onDestroy, so this already answers true
// inside the destroy message.
bool FakeIsBeingDestroyed(Kelto::Component& component) { return static_cast<ScriptBehaviour&>(component).destroying; }
} // namespace

void ComponentRulesTest::SetUp()
{
    GameObjectTest::SetUp();
    for (auto [classID, registerFunction] : std::initializer_list<std::pair<int32_t, ClassRegisterFunction>>{
             {Renderer::kClassID, &Renderer::RegisterClass},
             {MeshRenderer::kClassID, &MeshRenderer::RegisterClass},
             {TextMesh::kClassID, &TextMesh::RegisterClass},
             {Rigidbody::kClassID, &Rigidbody::RegisterClass},
             {Joint::kClassID, &Joint::RegisterClass},
             {HingeJoint::kClassID, &HingeJoint::RegisterClass},
             {FixedJoint::kClassID, &FixedJoint::RegisterClass},
             {Collider::kClassID, &Collider::RegisterClass},
             {BoxCollider::kClassID, &BoxCollider::RegisterClass},
             {Rigidbody2D::kClassID, &Rigidbody2D::RegisterClass},
             {Collider2D::kClassID, &Collider2D::RegisterClass},
             {BoxCollider2D::kClassID, &BoxCollider2D::RegisterClass},
             {Joint2D::kClassID, &Joint2D::RegisterClass},
             {HingeJoint2D::kClassID, &HingeJoint2D::RegisterClass},
             {AudioBehaviour::kClassID, &AudioBehaviour::RegisterClass},
             {AudioListener::kClassID, &AudioListener::RegisterClass},
             {AudioSource::kClassID, &AudioSource::RegisterClass},
             {AudioLowPassFilter::kClassID, &AudioLowPassFilter::RegisterClass},
             {Texture2D::kClassID, &Texture2D::RegisterClass},
             {Camera::kClassID, &Camera::RegisterClass},
             {ScriptBehaviour::kClassID, &ScriptBehaviour::RegisterClass}})
        RegisterClassCallbacks(classID, registerFunction, nullptr, nullptr, nullptr);
    RegisterAllClasses();

    // The braces zero the table, so a hook not set below is null and not garbage.
    ScriptComponentHooks hooks{};
    hooks.getScriptClass = &FakeGetScriptClass;
    hooks.getScriptInstance = &FakeGetScriptInstance;
    // A record has a single name, so the full, short and script names are all the same text in
    // messages.
    hooks.getFullClassName = &FakeClassName;
    hooks.getClassName = &FakeClassName;
    hooks.isSubclassOf = &FakeIsSubclassOf;
    hooks.getDisallowMultipleClass = &FakeDisallowMultiple;
    hooks.getScriptName = &FakeClassName;
    hooks.getRequiredClasses = &FakeRequired;
    hooks.resolveRequiredClass = &FakeResolveRequired;
    hooks.setScriptClass = &FakeSetScriptClass;
    hooks.isBeingDestroyed = &FakeIsBeingDestroyed;
    SetScriptComponentHooks(&hooks);
}

void ComponentRulesTest::TearDown()
{
    // Taken out before the base teardown, so that the fakes do not stay installed for other
    // fixtures.
    SetScriptComponentHooks(nullptr);
    GameObjectTest::TearDown();
}

std::vector<std::string> ComponentRulesTest::ClassNames(Kelto::GameObject& gameObject)
{
    std::vector<std::string> names;
    // Every script shows up as "ScriptBehaviour" whatever its record; GetComponentScriptClass
    // tells them apart.
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        names.push_back(ClassIDToName(gameObject.GetComponentClassIDAtIndex(i)));
    return names;
}

Kelto::Component* ComponentRulesTest::AddScript(Kelto::GameObject& gameObject, FakeScriptClass& klass,
                                                std::string* error)
{
    // The component keeps just the address of the record, not a copy of it.
    return Kelto::AddComponent(gameObject, ScriptBehaviour::kClassID, AsScriptingClass(klass), error);
}
