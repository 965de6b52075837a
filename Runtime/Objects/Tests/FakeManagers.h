#pragma once
// Test doubles of the manager classes that other areas own (player settings,
// input, time, render settings...): field-less managers registered under the
// class table's ID and name, so that the manager context and "mainData" files
// treat them as the real ones. Header only; shared by the object-model and
// serialization tests.

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GlobalGameManager.h"
#include "Runtime/Objects/LevelGameManager.h"

template<int32_t ID, class Base>
class FakeManager : public Base
{
public:
    using Super = Base;
    static constexpr int32_t kClassID = ID;
    static constexpr const char* kClassName = FindClassTableEntry(ID)->name;

    FakeManager(MemLabel label, ObjectCreationMode mode) : Base(label, mode) {}
    int32_t GetClassID() const override { return ID; }
    void AwakeAfterLoad(AwakeMode mode) override { lastAwakeMode = mode; }

    static Object* CreateInstance(MemLabel label, ObjectCreationMode mode)
    {
        return KELTO_NEW(FakeManager, label)(label, mode);
    }
    static void RegisterClass()
    {
        Base::RegisterClass();
        ::RegisterClass(ID, Base::kClassID, kClassName, static_cast<int32_t>(sizeof(FakeManager)), &CreateInstance,
                        false);
    }

    int32_t lastAwakeMode = -1;
};

using FakePlayerSettings = FakeManager<ClassID::PlayerSettings, GlobalGameManager>;
using FakeInputManager = FakeManager<ClassID::InputManager, GlobalGameManager>;
using FakeGraphicsSettings = FakeManager<ClassID::GraphicsSettings, GlobalGameManager>;
using FakeQualitySettings = FakeManager<ClassID::QualitySettings, GlobalGameManager>;
using FakeTimeManager = FakeManager<ClassID::TimeManager, GlobalGameManager>;
using FakeRenderSettings = FakeManager<ClassID::RenderSettings, LevelGameManager>;
using FakeHaloManager = FakeManager<ClassID::HaloManager, LevelGameManager>;

// Records the callbacks of every fake manager class (before RegisterAllClasses).
inline void RegisterFakeManagerClasses()
{
    RegisterClassCallbacks(FakePlayerSettings::kClassID, &FakePlayerSettings::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(FakeInputManager::kClassID, &FakeInputManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(FakeGraphicsSettings::kClassID, &FakeGraphicsSettings::RegisterClass, nullptr, nullptr,
                           nullptr);
    RegisterClassCallbacks(FakeQualitySettings::kClassID, &FakeQualitySettings::RegisterClass, nullptr, nullptr,
                           nullptr);
    RegisterClassCallbacks(FakeTimeManager::kClassID, &FakeTimeManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(FakeRenderSettings::kClassID, &FakeRenderSettings::RegisterClass, nullptr, nullptr,
                           nullptr);
    RegisterClassCallbacks(FakeHaloManager::kClassID, &FakeHaloManager::RegisterClass, nullptr, nullptr, nullptr);
}
