// The player settings: their stored form through the data builder, the
// conversions of old stored values, the consistency clamps, the queries the
// shell and the audio manager ask, and the default cursor.
#include "Runtime/Player/PlayerSettings.h"

#include "Runtime/Player/Tests/SettingsTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <string>

namespace
{
using PlayerSettingsTest = SettingsTest;

// Looks only at the direct children of node and returns the first match, or null. The result
// points into node, so the tree must stay alive and unchanged while it is used.
const TypeTree* FindChild(const TypeTree& node, const char* name)
{
    for (const TypeTree& child : node.m_Children)
    {
        if (child.m_Name == name)
            return &child;
    }
    return nullptr;
}
} // namespace

// Builds a file from JSON, checks the loaded values, then writes the loaded objects through a
// second builder. Comparing the bytes at the end also catches a field that is lost or changed on
// the way although no expectation names it.
TEST_F(PlayerSettingsTest, RoundTripsThroughTheDataBuilder)
{
    // Odd string lengths, every kind of field away from its default.
    const std::vector<uint8_t> written = Build(R"({ "files": [ { "name": "mainData", "objects": [
        { "id": 1, "class": "Texture2D", "fields": { "m_Name": "arrow" } },
        { "id": 2, "class": "PlayerSettings", "fields": {
            "AndroidProfiler": true, "defaultScreenOrientation": 3, "targetIOSGraphics": 3,
            "targetResolution": 5, "accelerometerFrequency": 0, "companyName": "Acme",
            "productName": "Shooter X", "defaultCursor": { "id": 1 }, "cursorHotspot": { "x": 3.5, "y": -1 },
            "defaultScreenWidthWeb": 801, "m_MobileRenderingPath": 2, "m_ActiveColorSpace": 1,
            "m_Stereoscopic3D": true, "allowedAutorotateToPortraitUpsideDown": false,
            "use24BitDepthBuffer": false, "runInBackground": true, "Override IPod Music": true,
            "gpuSkinning": true, "xboxSpeechDB": 4000000000, "videoMemoryForVertexBuffers": 17,
            "m_SupportedAspectRatios": { "5:4": false, "Others": false },
            "iPhoneBundleIdentifier": "org.example.game", "metroEnableLowLatencyPresentationAPI": true } } ] } ] })");

    PlayerSettings* settings = Load<PlayerSettings>("mainData", 2);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->androidProfiler);
    EXPECT_EQ(settings->defaultScreenOrientation, 3);
    EXPECT_EQ(settings->targetIOSGraphics, 3);
    EXPECT_EQ(settings->targetResolution, 5);
    EXPECT_EQ(settings->accelerometerFrequency, 0);
    EXPECT_EQ(settings->companyName, "Acme");
    EXPECT_EQ(settings->productName, "Shooter X");
    // The file stores the reference as its local id 1. Loading turns it into a runtime instance
    // ID, so the test compares it with the ID that this object has in memory.
    EXPECT_EQ(settings->defaultCursor.GetInstanceID(), m_Data->InstanceIDOf("mainData", 1));
    EXPECT_EQ(settings->cursorHotspot.x, 3.5f);
    EXPECT_EQ(settings->cursorHotspot.y, -1.0f);
    EXPECT_EQ(settings->defaultScreenWidthWeb, 801);
    // The JSON leaves the height out, so it keeps its default of 600 while the width beside it
    // becomes 801. The portrait, 4:3 and independent-input checks below cover omitted fields in
    // the same way.
    EXPECT_EQ(settings->defaultScreenHeightWeb, 600);
    EXPECT_EQ(settings->GetMobileRenderingPath(), 2);
    EXPECT_EQ(settings->m_ActiveColorSpace, 1);
    EXPECT_TRUE(settings->m_Stereoscopic3D);
    EXPECT_TRUE(settings->allowedAutorotateToPortrait);
    EXPECT_FALSE(settings->allowedAutorotateToPortraitUpsideDown);
    EXPECT_FALSE(settings->use24BitDepthBuffer);
    EXPECT_TRUE(settings->runInBackground);
    // The stored name, "Override IPod Music", differs from the member's name. The aspect ratios do
    // the same, with "5:4" stored for ratio5x4.
    EXPECT_TRUE(settings->overrideIPodMusic);
    EXPECT_TRUE(settings->gpuSkinning);
    // 4000000000 is above 2147483647, the largest signed 32-bit value, so it survives only if the
    // field is handled as unsigned all the way.
    EXPECT_EQ(settings->xboxSpeechDB, 4000000000u);
    EXPECT_EQ(settings->videoMemoryForVertexBuffers, 17);
    EXPECT_TRUE(settings->m_SupportedAspectRatios.ratio4x3);
    EXPECT_FALSE(settings->m_SupportedAspectRatios.ratio5x4);
    EXPECT_FALSE(settings->m_SupportedAspectRatios.others);
    EXPECT_EQ(settings->iPhoneBundleIdentifier, "org.example.game");
    EXPECT_FALSE(settings->metroEnableIndependentInputSource);
    EXPECT_TRUE(settings->metroEnableLowLatencyPresentationAPI);

    DataBuilder again;
    ASSERT_TRUE(again.AddFile("mainData"));
    Texture2D* cursor = Load<Texture2D>("mainData", 1);
    ASSERT_NE(cursor, nullptr);
    // Both objects go back under their old ids and in their old order. The settings refer to the
    // cursor as id 1, and a different id or order would change the bytes.
    ASSERT_EQ(again.AddObject("mainData", *cursor, 1), 1);
    ASSERT_EQ(again.AddObject("mainData", *settings, 2), 2);
    std::vector<uint8_t> rewritten;
    ASSERT_TRUE(again.BuildFile("mainData", rewritten));
    EXPECT_EQ(rewritten, written);
}

TEST_F(PlayerSettingsTest, OldStoredTargetsReadAsTheirNewNumbers)
{
    // Each row gives a stored value and the value expected after reading, first for graphics, then
    // for resolution. Graphics 9000 reads as 4 while its neighbour 9001 stays as it is;
    // resolutions 2 and 1 read as 0 and 6, while 0, 3, 4 and 5 are kept.
    const struct
    {
        int32_t storedGraphics, graphics, storedResolution, resolution;
    } kCases[] = {{9000, 4, 2, 0}, {-1, -1, 1, 6}, {4, 4, 3, 3}, {2, 2, 4, 4}, {9001, 9001, 5, 5}, {0, 0, 0, 0}};
    std::string objects;
    int32_t id = 1;
    for (const auto& c : kCases)
    {
        // The comma goes before each object but the first, since JSON allows none after the last.
        if (id > 1)
            objects += ",";
        objects += std::string(R"({ "id": )") + std::to_string(id) +
                   R"(, "class": "PlayerSettings", "fields": { "targetIOSGraphics": )" +
                   std::to_string(c.storedGraphics) + R"(, "targetResolution": )" +
                   std::to_string(c.storedResolution) + " } }";
        ++id;
    }
    Build((R"({ "files": [ { "name": "mainData", "objects": [ )" + objects + " ] } ] }").c_str());
    // Starts again at 1, so that the ids run through the cases in the same order as when the
    // objects were written.
    id = 1;
    for (const auto& c : kCases)
    {
        PlayerSettings* settings = Load<PlayerSettings>("mainData", id++);
        ASSERT_NE(settings, nullptr);
        // The stored value is added to the message because the loop would not otherwise show which
        // row failed.
        EXPECT_EQ(settings->targetIOSGraphics, c.graphics) << c.storedGraphics;
        EXPECT_EQ(settings->targetResolution, c.resolution) << c.storedResolution;
    }
}

TEST_F(PlayerSettingsTest, TypeTreeDescribesTheStoredForm)
{
    PlayerSettings* settings = NewObject<PlayerSettings>();
    TypeTree tree;
    // The tree is made from a new object with default values, since the test looks at names, types
    // and layout and not at stored data.
    GenerateTypeTree(*settings, tree, 0);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "PlayerSettings");
    EXPECT_EQ(tree.m_Version, 3);
    // An ASSERT, because front() and back() below need a list that is not empty. Adding or
    // removing a stored field changes this count, and the first and last names pin both ends of
    // the order.
    ASSERT_EQ(tree.m_Children.size(), 62u);
    EXPECT_EQ(tree.m_Children.front().m_Name, "AndroidProfiler");
    EXPECT_EQ(tree.m_Children.back().m_Name, "metroEnableLowLatencyPresentationAPI");
    const TypeTree* hotspot = FindChild(tree, "cursorHotspot");
    ASSERT_NE(hotspot, nullptr);
    EXPECT_EQ(hotspot->m_Type, "Vector2f");
    // Checks that this one bit of the flags is set and leaves the other bits open.
    EXPECT_NE(hotspot->m_MetaFlag & 0x200000u, 0u);
    const TypeTree* cursor = FindChild(tree, "defaultCursor");
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->m_Type, "PPtr<Texture2D>");
    const TypeTree* ratios = FindChild(tree, "m_SupportedAspectRatios");
    ASSERT_NE(ratios, nullptr);
    EXPECT_EQ(ratios->m_Type, "AspectRatios");
    // The ratios are stored as a nested node with five children of its own, named by their stored
    // names and not by the members' names.
    ASSERT_EQ(ratios->m_Children.size(), 5u);
    EXPECT_EQ(ratios->m_Children.front().m_Name, "4:3");
    EXPECT_EQ(ratios->m_Children.back().m_Name, "Others");
    const TypeTree* speech = FindChild(tree, "xboxSpeechDB");
    ASSERT_NE(speech, nullptr);
    EXPECT_EQ(speech->m_Type, "unsigned int");
    EXPECT_EQ(FindChild(tree, "Override IPod Music")->m_Type, "bool");
    EXPECT_EQ(FindChild(tree, "iPhoneBundleIdentifier")->m_Type, "string");

    // Data stored under the former names of the web screen size.
    const FormerNameSet* width = GetFormerFieldNames("PlayerSettings", "defaultScreenWidthWeb");
    ASSERT_NE(width, nullptr);
    // The former names form a set, so count gives 1 when the old name is known and 0 when it is
    // not.
    EXPECT_EQ(width->count("defaultWebScreenWidth"), 1u);
    const FormerNameSet* height = GetFormerFieldNames("PlayerSettings", "defaultScreenHeightWeb");
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(height->count("defaultWebScreenHeight"), 1u);
}

TEST_F(PlayerSettingsTest, DefaultsClampsAndQueries)
{
    PlayerSettings* settings = NewObject<PlayerSettings>();
    // These values belong to a new object that has read no data; they are also what a field
    // missing from a file keeps.
    EXPECT_EQ(settings->iPhoneBundleIdentifier, "com.Company.ProductName");
    EXPECT_TRUE(settings->m_SupportedAspectRatios.ratio16x9 && settings->m_SupportedAspectRatios.others);
    EXPECT_EQ(settings->defaultScreenOrientation, 4);
    EXPECT_EQ(settings->targetIOSGraphics, -1);
    EXPECT_TRUE(settings->absoluteURL.empty());

    const struct
    {
        // The first two rows lie outside the range on either side: path 7 becomes 2 and -3 becomes
        // 0, colour space 5 becomes 1 and -1 becomes 0. The last row is in range and must come
        // through unchanged.
        int32_t path, clampedPath, colorSpace, clampedColorSpace;
    } kClamps[] = {{7, 2, 5, 1}, {-3, 0, -1, 0}, {1, 1, 1, 1}};
    for (const auto& c : kClamps)
    {
        settings->m_RenderingPath = c.path;
        settings->m_ActiveColorSpace = c.colorSpace;
        settings->CheckConsistency();
        EXPECT_EQ(settings->m_RenderingPath, c.clampedPath) << c.path;
        EXPECT_EQ(settings->m_ActiveColorSpace, c.clampedColorSpace) << c.colorSpace;
    }

    // The colour space needs sRGB support of the device.
    const bool hadSRGB = g_GraphicsCaps.hasSRGBTextures;
    settings->m_ActiveColorSpace = 1;
    g_GraphicsCaps.hasSRGBTextures = false;
    // Without sRGB support the wanted colour space 1 falls back to 0. The stored setting is left
    // alone, so the answer is 1 again as soon as support is back.
    EXPECT_EQ(settings->GetDesiredColorSpace(), 0);
    g_GraphicsCaps.hasSRGBTextures = true;
    EXPECT_EQ(settings->GetDesiredColorSpace(), 1);
    // The capabilities are global, so the value found at the start is put back for the tests that
    // follow.
    g_GraphicsCaps.hasSRGBTextures = hadSRGB;

    // Rendering APIs the shell may choose.
    settings->targetIOSGraphics = -1;
    // With the target at -1 every API from 1 to 4 may be chosen.
    for (int api = 1; api <= 4; ++api)
        EXPECT_TRUE(settings->IsRenderingAPIAllowed(api)) << api;
    // A target of 3 still allows APIs 1 and 3 but refuses 4.
    settings->targetIOSGraphics = 3;
    EXPECT_TRUE(settings->IsRenderingAPIAllowed(1));
    EXPECT_TRUE(settings->IsRenderingAPIAllowed(3));
    EXPECT_FALSE(settings->IsRenderingAPIAllowed(4));

    // The audio category: recording wins over overriding music.
    EXPECT_EQ(settings->GetAudioCategory(), 1);
    EXPECT_TRUE(settings->GetAudioMixWithOthers());
    // Overriding the music moves the category from 1 to 2 and ends the mixing with other audio.
    settings->overrideIPodMusic = true;
    EXPECT_EQ(settings->GetAudioCategory(), 2);
    EXPECT_FALSE(settings->GetAudioMixWithOthers());
    // The override is still on here, so the change from 2 to 4 shows which of the two settings
    // takes precedence.
    settings->prepareIOSForRecording = true;
    EXPECT_EQ(settings->GetAudioCategory(), 4);

    // Orientations by index; an index outside 0..3 is an error.
    settings->allowedAutorotateToLandscapeRight = false;
    // Only landscape right was switched off, which is index 2, so index 0 is still allowed.
    EXPECT_TRUE(settings->GetAutorotationAllowed(0));
    EXPECT_FALSE(settings->GetAutorotationAllowed(2));
    // Captures from here on, so that the two messages counted below come from the indices 4 and
    // -1, one just past each end of the range.
    ConsoleCapture console;
    EXPECT_FALSE(settings->GetAutorotationAllowed(4));
    EXPECT_FALSE(settings->GetAutorotationAllowed(-1));
    EXPECT_EQ(console.Count("orientation out of range"), 2);
}

TEST_F(PlayerSettingsTest, DefaultCursorIsAppliedAfterGraphicsStartWhenItResolves)
{
    // The hotspot is written as an array here and as an object with x and y in the round-trip
    // test; both forms are read. Object 3 has no fields and so no cursor.
    Build(R"({ "files": [ { "name": "mainData", "objects": [
        { "id": 1, "class": "Texture2D", "fields": { "m_Name": "arrow" } },
        { "id": 2, "class": "PlayerSettings", "fields": { "defaultCursor": { "id": 1 },
                                                           "cursorHotspot": [ 4, 6.25 ] } },
        { "id": 3, "class": "PlayerSettings" } ] } ] })");

    // No settings loaded: the hook does nothing.
    PlayerSettings::PostInitializeClass();
    EXPECT_EQ(Log().cursorCalls, 0);

    // The texture is not in memory yet: applying loads it.
    PlayerSettings* settings = Load<PlayerSettings>("mainData", 2);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(Log().cursorCalls, 0); // no graphics device when it was loaded
    // The hook takes no argument and finds the settings through this slot, so the slot must be
    // filled before the call.
    SetManagerInContext(ManagerContext::kPlayerSettings, settings);
    PlayerSettings::PostInitializeClass();
    EXPECT_EQ(Log().cursorCalls, 1);
    // The cursor is passed on as an instance ID, which must be the one of the texture stored under
    // id 1.
    EXPECT_EQ(Log().cursorTexture, m_Data->InstanceIDOf("mainData", 1));
    EXPECT_EQ(Log().hotspotX, 4.0f);
    EXPECT_EQ(Log().hotspotY, 6.25f);

    // Without a cursor texture nothing changes.
    PlayerSettings* plain = Load<PlayerSettings>("mainData", 3);
    ASSERT_NE(plain, nullptr);
    // Puts the settings without a cursor in the slot. The count staying at 1 shows that the hook
    // leaves the earlier cursor in place and does not reset it.
    SetManagerInContext(ManagerContext::kPlayerSettings, plain);
    PlayerSettings::PostInitializeClass();
    EXPECT_EQ(Log().cursorCalls, 1);
    EXPECT_EQ(GetPlayerSettingsPtr(), plain);
}
