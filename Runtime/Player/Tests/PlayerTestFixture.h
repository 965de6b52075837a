#pragma once
// Shared set-up of the player runtime tests: the scripting runtime started
// once for the process (with the scripting tests' engine assembly and a small
// script class of ours), and per test a fresh object registry with the
// engine's class lists, small test classes that stand for textures,
// materials, mesh renderers and script behaviours, the messages built, a
// temporary data folder and the persistent manager.

#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"

#include "Runtime/Objects/ScriptingFwd.h"

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class AotrunManager;

// Stands for a texture (class 28, a leaf class: its references are never
// followed).
class TestTexture : public NamedObject
{
    KELTO_DECLARE_OBJECT_WITH_ID(TestTexture, NamedObject, ClassID::Texture2D, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    TestTexture(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    PPtr<Object> m_Reference;
};

// Stands for a material (class 21).
class TestMaterial : public NamedObject
{
    KELTO_DECLARE_OBJECT_WITH_ID(TestMaterial, NamedObject, ClassID::Material, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    TestMaterial(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::vector<PPtr<Object>> m_Textures;
};

// Stands for a mesh renderer (class 23).
class TestMeshRenderer : public Kelto::Component
{
    KELTO_DECLARE_OBJECT_WITH_ID(TestMeshRenderer, Component, ClassID::MeshRenderer, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    TestMeshRenderer(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::vector<PPtr<Object>> m_Materials;
};

// Stands for a script behaviour (class 114): its script asset, the managed
// enumerators of its running coroutines (held through GC handles) and what
// it was told before unloading.
class TestScript : public Behaviour
{
    KELTO_DECLARE_OBJECT_WITH_ID(TestScript, Behaviour, ClassID::ScriptBehaviour, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    TestScript(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    ~TestScript() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void AddToManager() override {}
    void RemoveFromManager() override {}

    void StartCoroutine(ScriptingObjectPtr enumerator);

    PPtr<Object> m_Script;
    std::vector<uint32_t> coroutineHandles;
};

// Nodes of random object graphs: an asset and a component, each holding any
// number of references.
class GraphAsset : public EditorExtension
{
    KELTO_DECLARE_OBJECT_WITH_ID(GraphAsset, EditorExtension, 4060, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    GraphAsset(MemLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::vector<PPtr<Object>> m_Refs;
    // The reference-remapping walk dereferences (and so loads) every reference.
    bool loadReferencesWhenWalked = false;
};

class GraphComponent : public Kelto::Component
{
    KELTO_DECLARE_OBJECT_WITH_ID(GraphComponent, Component, 4061, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    GraphComponent(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::vector<PPtr<Object>> m_Refs;
};

// A script class: one engine object in a field, one in a static field.
class Hoarder : public ScriptingTest::EngineScriptBehaviour
{
    KELTO_MANAGED_CLASS(Hoarder, ScriptingTest::EngineScriptBehaviour)
    KELTO_FIELD(public, Aotrun::Ref<ScriptingTest::EngineObject>, held);
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Aotrun::Ref<ScriptingTest::EngineObject>, kept);
    };
    KELTO_STATICS(StaticFields)
};

// A generator that holds target only in a local of its frame across yields.
Aotrun::Enumerator HoldInLocal(Aotrun::Ref<ScriptingTest::EngineObject> target);

// The message the link-list tests send ("OnDependencyChanged", no argument);
// GraphComponent counts it.
extern MessageIdentifier kTestDependencyMessage;
std::vector<int32_t>& DependencyMessageLog(); // receivers' instance IDs, in order
// Run by the handler after logging (empty: nothing).
std::function<void(Object* receiver)>& OnDependencyMessage();

class PlayerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new runtime object of the class, created as code does it.
    template<class T>
    T* Create(const char* name = nullptr)
    {
        T* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kRegisterNow));
        object->ResetToDefaults();
        if (name)
            object->SetName(name);
        return object;
    }
    // A scene game object with a Transform.
    Kelto::GameObject& MakeGameObject(const char* name);
    // A component of the class added to gameObject.
    template<class T>
    T& AddComponent(Kelto::GameObject& gameObject)
    {
        return *static_cast<T*>(AddComponentOfClass(gameObject, T::kClassID));
    }

    // The scripting manager in its slot, loaded over the engine assembly.
    void LoadScriptingManager();
    // A managed wrapper standing for object (instance ID set, not linked).
    ScriptingTest::EngineObject* NewWrapper(Object& object);
    // Links a new Hoarder instance to behaviour as its script instance.
    Hoarder* AttachScriptInstance(TestScript& behaviour);
    // Installs script-behaviour hooks over TestScript.
    void InstallScriptHooks();

    static int32_t LiveObjectCount();
    static bool IsAlive(int32_t instanceID) { return Object::FindByInstanceID(instanceID) != nullptr; }
    // Every instance ID in memory.
    static std::vector<int32_t> LiveInstanceIDs();
    // Destroys every object in memory.
    static void DestroyAllObjects();

    FileTestFolder m_Folder;
    AotrunManager* m_ScriptingManager = nullptr;

private:
    Kelto::Component* AddComponentOfClass(Kelto::GameObject& gameObject, int32_t classID);
};

// Instance IDs of TestScripts that received the notification before unloading.
std::vector<int32_t>& UnloadNotifications();
