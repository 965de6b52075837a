#pragma once
// A test with every class list the data builder registers (the real textures
// among them), the former field names, a fresh data folder with its
// persistent manager, a preferences store of its own and a recorder for the
// player services the settings call (cursor, level of detail, resolution).

#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Managers/PlayerServices.h"

struct SettingsServiceLog
{
    int cursorCalls = 0;
    int32_t cursorTexture = 0;
    float hotspotX = 0.0f;
    float hotspotY = 0.0f;
    int lodCalls = 0;
    float lodBias = 0.0f;
    int32_t lodMaximumLevel = -1;
    int reapplyResolutionCalls = 0;
};

class SettingsTest : public ::testing::Test
{
public:
    static SettingsServiceLog& Log();

protected:
    void SetUp() override;
    void TearDown() override;

    // Builds description (data builder JSON) into the data folder and answers
    // the bytes of fileName.
    std::vector<uint8_t> Build(const char* description, const std::string& fileName = "mainData");
    template<class T>
    T* Load(const std::string& file, int32_t localID)
    {
        return m_Data->Load<T>(file, localID);
    }
    // A new object of the class, created as code does: reset, woken plainly.
    template<class T>
    T* NewObject()
    {
        T* object = KELTO_NEW(T, kMemBaseObject)(kMemBaseObject, kRegisterNow);
        Object::AssignRuntimeInstanceID(object);
        object->ResetToDefaults();
        object->AwakeAfterLoad(kAwakePlain);
        m_Data->DestroyLater(object->GetInstanceID());
        return object;
    }

    std::optional<TestDataFolder> m_Data;
    FileTestFolder m_PrefsFolder;
    std::unique_ptr<ScopedPlayerServices> m_Services;
};
