// The worked example of the managed-code guide, run as the player would run
// it: messages through the engine's invocations, a null field in Update, its
// serialized fields round-tripped from their registration alone, on a
// loading thread, and the finalizers drained once per frame.
#include "Runtime/Scripting/Tests/WorkedExample.h"

#include "Runtime/Scripting/ScriptingInvocationNoArgs.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/GcAllocator.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace WorkedExample;

namespace WorkedExample
{
// Counts its finalizations (the frame loop drains them).
class Flare : public System::Object
{
    KELTO_MANAGED_CLASS(Flare, System::Object)
    void Finalize() override { s_Burnt.fetch_add(1); }
    static inline std::atomic<int> s_Burnt{0};
};
} // namespace WorkedExample

KELTO_REGISTER_CLASS(WorkedExample::Flare, "Assembly-CSharp", "", "Flare") {}

namespace
{
// ---- a frame loop standing in for the player loop ----

void Send(System::Object* behaviour, const char* message)
{
    ScriptingMethod method = FindScriptingMethod(behaviour->GetRtClass(), message, 0);
    if (method.IsNull())
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = behaviour;
    invocation.Invoke(); // a managed exception is logged with its script stack
}

// One frame: Update, then the coroutines whose wait is over, then the
// finalizers the collector queued.
void RunFrame(const Aotrun::GcVector<WorkedExample::Behaviour*>& behaviours, float deltaTime)
{
    Time::Statics().deltaTime = deltaTime;
    Time::Statics().time += deltaTime;
    for (WorkedExample::Behaviour* behaviour : behaviours)
        Send(behaviour, "Update");
    for (WorkedExample::Behaviour* behaviour : behaviours)
    {
        if (!behaviour->m_Coroutines)
            continue;
        for (int32_t i = 0; i < behaviour->m_Coroutines->Count(); ++i)
        {
            Ref<System::Collections::IEnumerator> routine = behaviour->m_Coroutines[i];
            if (Ref<WaitForSeconds> wait = As<WaitForSeconds>(routine->get_Current()))
            {
                wait->m_Seconds -= deltaTime;
                if (wait->m_Seconds > 0)
                    continue;
            }
            if (!routine->MoveNext())
                behaviour->m_Coroutines->RemoveAt(i--);
        }
    }
    RunPendingScriptingFinalizers();
}

// Links a wrapper to a stand-in native object.
void Link(System::Object* wrapper, int32_t instanceID)
{
    SetInstanceIDOfScriptingObject(wrapper, instanceID);
    SetCachedPtrOfScriptingObject(wrapper, reinterpret_cast<Object*>(static_cast<uintptr_t>(0x10000 + instanceID)));
}

class WorkedExampleTest : public ScriptingTest::ScriptingManagerTest
{
protected:
    void SetUp() override
    {
        ScriptingManagerTest::SetUp();
        RegisterWorkedExample();
        Time::Statics().time = 0;
        // The scene: a sentry and the health it guards, on one game object.
        Ref<Health> health = New<Health>();
        health->points = 3;
        Ref<Sentry> sentry = New<Sentry>();
        Ref<List<ScriptingTest::EngineComponent>> components = New<List<ScriptingTest::EngineComponent>>();
        components->Add(health);
        components->Add(sentry);
        health->m_Components = components;
        sentry->m_Components = components;
        // Script instances are linked to their engine objects (the engine
        // does it when it creates or loads them); unlinked ones are null.
        Link(health.Get(), 301);
        Link(sentry.Get(), 302);
        // Native memory holds the scene through handles.
        m_Sentry = Handle<Sentry>(sentry);
        m_Health = Handle<Health>(health);
    }

    Aotrun::GcVector<WorkedExample::Behaviour*> Behaviours() const { return {m_Health.Get().Get(), m_Sentry.Get().Get()}; }
    void Wake()
    {
        for (WorkedExample::Behaviour* behaviour : Behaviours())
            Send(behaviour, "Awake");
        for (WorkedExample::Behaviour* behaviour : Behaviours())
            Send(behaviour, "Start");
    }

    Handle<Sentry> m_Sentry;
    Handle<Health> m_Health;
};

// ---- script fields, serialized from their registration alone ----

// The field filter of the engine's script serialization: instance fields
// that are public or carry SerializeField, minus NotSerialized ones and
// delegates.
bool IsSerialized(const RtField* field)
{
    if (field->flags & (kRtFieldStatic | kRtFieldLiteral | kRtFieldInitOnly | kRtFieldNotSerialized))
        return false;
    if (IsSubclassOf(field->type->klass, System::MulticastDelegate::GetClass()))
        return false;
    if ((field->flags & kRtFieldAccessMask) == kRtFieldPublic)
        return true;
    for (const RtAttribute& attribute : field->attributes)
        if (attribute.fullName && std::strcmp(attribute.fullName, "KeltoEngine.SerializeField") == 0)
            return true;
    return false;
}

std::vector<std::string> SerializedFieldNames(RtClass* klass)
{
    std::vector<std::string> names;
    for (const RtField* field : klass->fields)
        if (IsSerialized(field))
            names.push_back(field->name);
    return names;
}

// One transfer routine for both directions: the writer appends bytes, the
// reader takes them back (bounds-checked) into the same places.
class Transfer
{
public:
    // Engine objects cross as instance IDs, resolved through this table.
    std::unordered_map<int32_t, System::Object*, std::hash<int32_t>, std::equal_to<int32_t>,
                       Aotrun::GcAllocator<std::pair<const int32_t, System::Object*>>>
        engineObjects;
    std::vector<uint8_t> bytes;
    size_t position = 0;
    bool reading = false;

    void Data(void* data, size_t size)
    {
        if (reading)
        {
            ASSERT_LE(position + size, bytes.size()) << "truncated field data";
            std::memcpy(data, bytes.data() + position, size);
            position += size;
        }
        else
        {
            const auto* begin = static_cast<const uint8_t*>(data);
            bytes.insert(bytes.end(), begin, begin + size);
        }
    }

    void Object(System::Object*& object, RtClass* klass)
    {
        if (klass == System::String::GetClass())
        {
            std::string text = object ? aotrun_string_to_utf8(static_cast<System::String*>(object)) : std::string();
            int32_t length = object ? static_cast<int32_t>(text.size()) : -1;
            Data(&length, sizeof(length));
            text.resize(length > 0 ? static_cast<size_t>(length) : 0);
            Data(text.data(), text.size());
            if (reading)
                object = length < 0 ? nullptr : aotrun_string_new_len(text.data(), text.size());
        }
        else if (klass->Is(kRtClassEngineObject))
        {
            int32_t instanceID = aotrun_object_get_instance_id(object);
            Data(&instanceID, sizeof(instanceID));
            if (reading)
                object = instanceID ? engineObjects.at(instanceID) : nullptr;
        }
        else if (klass->Is(kRtClassArray))
        {
            auto* array = static_cast<System::Array*>(object);
            int32_t length = array ? array->Length() : -1;
            Data(&length, sizeof(length));
            if (reading)
                object = array = length < 0 ? nullptr : System::Array::CreateInstance(klass->elementClass, length);
            for (int32_t i = 0; i < length; ++i)
                Value(static_cast<char*>(array->ElementData()) + static_cast<size_t>(i) * klass->elementSize,
                      klass->elementClass);
        }
        else if (IsScriptingGenericList(klass->genericDefinition))
        {
            // A list: its items array (the second field) and its count.
            const RtField* items = klass->fields[1];
            const RtField* size = klass->fields[2];
            if (reading && object == nullptr)
                object = aotrun_object_new(klass, nullptr);
            auto* base = reinterpret_cast<char*>(object);
            Object(*reinterpret_cast<System::Object**>(base + items->offset), items->type->klass);
            Data(base + size->offset, sizeof(int32_t));
        }
        else
        {
            // A serializable class: its serialized fields, made when null.
            bool present = object != nullptr;
            Data(&present, sizeof(present));
            if (reading)
                object = present ? aotrun_object_new(klass, nullptr) : nullptr;
            if (present)
                Fields(reinterpret_cast<char*>(object), klass);
        }
    }

    void Value(void* address, RtClass* klass)
    {
        if (!klass->IsValueType())
            return Object(*static_cast<System::Object**>(address), klass);
        if (klass->Is(kRtClassPrimitive) || klass->Is(kRtClassEnum))
            return Data(address, static_cast<size_t>(klass->valueSize));
        Fields(static_cast<char*>(address) - sizeof(System::Object), klass); // a struct: offsets count the box header
    }

    // The serialized fields of klass (bases first) at base.
    void Fields(char* base, RtClass* klass)
    {
        if (klass->parent && klass->parent != System::Object::GetClass() && !klass->IsValueType())
            Fields(base, klass->parent);
        for (const RtField* field : klass->fields)
            if (IsSerialized(field))
                Value(base + field->offset, field->type->klass);
    }
};

std::vector<uint8_t> Write(Sentry* sentry)
{
    Transfer writer;
    writer.Fields(reinterpret_cast<char*>(sentry), Sentry::GetClass());
    return writer.bytes;
}
} // namespace

TEST_F(WorkedExampleTest, DeclaresItsSerializedFieldsInOrder)
{
    EXPECT_EQ(SerializedFieldNames(Sentry::GetClass()),
              (std::vector<std::string>{"turnSpeed", "ammo", "armed", "range", "callSign", "mode", "post", "target",
                                        "burstDelays", "patrol", "loadout", "shotsFired", "heat"}));
    const RtField* shots = aotrun_class_get_field_from_name(Sentry::GetClass(), "shotsFired");
    EXPECT_EQ(shots->flags & kRtFieldAccessMask, kRtFieldPrivate);
    EXPECT_STREQ(shots->attributes[1].text, "m_Shots");
    EXPECT_FALSE(Sentry::GetClass()->Is(kRtClassLayoutError));
    // The messages register themselves, private as C# writes them.
    for (const char* message : {"Awake", "Start", "Update"})
    {
        ScriptingMethod method = FindScriptingMethodWithFlags(Sentry::GetClass(), message, 0, kScriptingSearchThisClassOnly);
        ASSERT_FALSE(method.IsNull()) << message;
        EXPECT_EQ(method.method->flags & kRtMethodAccessMask, kRtMethodPrivate) << message;
    }
}

TEST_F(WorkedExampleTest, RunsAsAGameBehaviour)
{
    Ref<ScriptingTest::EngineTransform> target = New<ScriptingTest::EngineTransform>();
    Link(target.Get(), 501);
    m_Sentry.Get()->target = target;
    int32_t lastAmmo = -1;
    static int32_t* s_LastAmmo;
    s_LastAmmo = &lastAmmo;
    m_Sentry.Get()->AmmoChanged += System::Action<int32_t>::FromLambda([](int32_t ammo) { *s_LastAmmo = ammo; });

    ConsoleCapture console;
    Wake();
    Ref<Sentry> sentry = m_Sentry.Get();
    EXPECT_TRUE(sentry->GetComponent<Health>() == m_Health.Get()); // the look-up Awake makes
    EXPECT_EQ(sentry->mode, SentryMode::Patrol);
    EXPECT_FALSE(sentry->armed); // waiting in its Reload coroutine

    for (int frame = 0; frame < 6; ++frame)
    {
        RunFrame(Behaviours(), 0.25f);
        ScriptingGCCollect(); // the scene survives collections
    }
    EXPECT_TRUE(sentry->armed); // the wait is over
    EXPECT_EQ(sentry->mode, SentryMode::Alert);
    EXPECT_LT(sentry->ammo, Sentry::MagazineSize); // it has been firing
    EXPECT_EQ(lastAmmo, sentry->ammo);             // through its event
    EXPECT_EQ(sentry->framesSeen, 6);
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();

    // The health it subscribed to dies: the sentry stands down.
    m_Health.Get()->TakeDamage(5);
    EXPECT_FALSE(sentry->armed);
    EXPECT_EQ(sentry->mode, SentryMode::Idle);
}

TEST_F(WorkedExampleTest, NullFieldInUpdateLogsOneExceptionAndTheNextFrameRuns)
{
    Wake();
    Ref<Sentry> sentry = m_Sentry.Get();
    ASSERT_FALSE(sentry->target); // nothing to track: Update dereferences null
    ConsoleCapture console;
    RunFrame(Behaviours(), 0.1f);
    EXPECT_EQ(console.Count("NullReferenceException"), 1) << console.Text();
    EXPECT_TRUE(console.Contains("\n  at Sentry.Update ()")) << console.Text(); // its script stack
    EXPECT_EQ(sentry->framesSeen, 1);

    // The process goes on: the next frame runs (and meets the same null).
    RunFrame(Behaviours(), 0.1f);
    EXPECT_EQ(sentry->framesSeen, 2);
    EXPECT_EQ(console.Count("NullReferenceException"), 2);
}

TEST_F(WorkedExampleTest, RoundTripsItsSerializedFieldsOnALoadingThread)
{
    // Asymmetric values everywhere, so a swapped or skipped field shows.
    Ref<ScriptingTest::EngineTransform> target = New<ScriptingTest::EngineTransform>();
    SetInstanceIDOfScriptingObject(target.Get(), 777);
    Ref<Sentry> source = m_Sentry.Get();
    source->turnSpeed = 12.5f;
    source->ammo = 17;
    source->armed = true;
    source->range = -3.25;
    source->callSign = "Watcher \xe2\x9c\xb3"_s;
    source->mode = SentryMode::Alert;
    source->post = Waypoint{1.5f, -2.0f, 0.75f};
    source->target = target;
    source->burstDelays = Array<float>::New({0.3f, 0.1f, 0.6f});
    source->patrol->Add(Waypoint{4, 5, 6});
    source->patrol->Add(Waypoint{-7, 8, 0});
    source->loadout->magazines = 3;
    source->heat = 0.125f;
    source->framesSeen = 99; // NonSerialized: stays behind
    Send(source.Get(), "Awake");
    source->Fire(); // shotsFired: private, SerializeField

    const std::vector<uint8_t> first = Write(source.Get());

    // The loading thread reads the fields into a new instance; a thread that
    // touches managed objects is attached while it does.
    Handle<Sentry> loaded;
    std::thread loader([&] {
        ScriptingThreadAttachScope attach;
        ASSERT_TRUE(attach.CanRunScripts());
        Transfer reader;
        reader.reading = true;
        reader.bytes = first;
        reader.engineObjects[777] = target.Get();
        Ref<Sentry> copy = Cast<Sentry>(CreateScriptingObject(Sentry::GetClass()));
        reader.Fields(reinterpret_cast<char*>(copy.Get()), Sentry::GetClass());
        EXPECT_EQ(reader.position, reader.bytes.size());
        loaded = Handle<Sentry>(copy);
    });
    loader.join();

    Ref<Sentry> copy = loaded.Get();
    ASSERT_NE(copy.Get(), nullptr); // (unlinked, it compares equal to null, as in C#)
    EXPECT_EQ(Write(copy.Get()), first); // write, read, write again: the same bytes
    EXPECT_EQ(copy->turnSpeed, 12.5f);
    EXPECT_EQ(copy->ammo, 16);
    EXPECT_TRUE(copy->callSign == "Watcher \xe2\x9c\xb3"_s);
    EXPECT_EQ(copy->mode, SentryMode::Alert);
    EXPECT_EQ(copy->post.z, -2.0f);
    EXPECT_EQ(copy->target.Get(), target.Get());
    EXPECT_EQ(copy->burstDelays[2], 0.6f);
    EXPECT_EQ(copy->patrol->Count(), 2);
    EXPECT_EQ(copy->patrol[1].x, -7.0f);
    EXPECT_EQ(copy->loadout->magazines, 3);
    EXPECT_TRUE(copy->loadout->weapon == "Repeater"_s);
    EXPECT_EQ(copy->heat, source->heat);
    EXPECT_EQ(copy->framesSeen, 0);
    EXPECT_FALSE(copy->AmmoChanged);
}

TEST(ScriptingFinalizers, DrainOncePerFrameOnTheMainThread)
{
    RegisterWorkedExample();
    Flare::GetClass();
    const int before = Flare::s_Burnt.load();
    for (int i = 0; i < 300; ++i)
        Aotrun::New<Flare>();
    ScriptingGCCollect();
    ScriptingGCCollect();
    int ranElsewhere = -1;
    std::thread worker([&] {
        ScriptingThreadAttachScope attach;
        ranElsewhere = RunPendingScriptingFinalizers();
    });
    worker.join();
    EXPECT_EQ(ranElsewhere, 0); // only the main thread drains them
    EXPECT_EQ(Flare::s_Burnt.load(), before);
    EXPECT_GT(RunPendingScriptingFinalizers(), 0);
    EXPECT_GT(Flare::s_Burnt.load(), before);
}
