// The stored forms of the input and time managers: built by the data builder
// from JSON, read back by the persistent manager, and written again unchanged;
// their type trees; what reading repairs.
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/KeyNames.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Managers/Tests/PlayerManagersTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Serialization/Tests/TestDataFolder.h"
#include "Runtime/Transfer/TypeTree.h"

#include <optional>
#include <string>
#include <vector>

namespace
{
// Asymmetric values: four different buttons, odd string lengths, one flag of
// each kind set, a joystick axis on joystick 3.
const char kDescription[] = R"({ "files": [ { "name": "mainData", "objects": [
    { "id": 1, "class": "InputManager", "fields": { "m_Axes": [
        { "m_Name": "Steer", "descriptiveName": "Wheel", "descriptiveNegativeName": "Left!",
          "negativeButton": "a", "positiveButton": "joystick 3 button 7",
          "altNegativeButton": "left", "altPositiveButton": "mouse 4",
          "gravity": 2.5, "dead": 0.125, "sensitivity": 7.0, "snap": true, "invert": false,
          "type": 2, "axis": 5, "joyNum": 3 },
        { "m_Name": "Go", "descriptiveName": "", "descriptiveNegativeName": "",
          "negativeButton": "", "positiveButton": "[+]",
          "altNegativeButton": "", "altPositiveButton": "",
          "gravity": 1000, "dead": 0.001, "sensitivity": 1000, "snap": false, "invert": true,
          "type": 0, "axis": 0, "joyNum": 0 } ] } },
    { "id": 2, "class": "TimeManager", "fields": {
        "Fixed Timestep": 0.015, "Maximum Allowed Timestep": 0.25, "m_TimeScale": 0.75 } } ] } ] })";

// Adds a data folder to the managers' fixture. A test passes a JSON description to Build and then
// fetches the stored objects with Load. These are separate from the inherited m_Time and m_Input,
// which are created directly and not read from a file.
class PlayerManagersFileTest : public PlayerManagersTest
{
protected:
    void SetUp() override
    {
        // The base comes first because loading objects from the folder needs the registered
        // classes.
        PlayerManagersTest::SetUp();
        m_Data.emplace();
    }
    void TearDown() override
    {
        // The folder goes while the object model is still up, the reverse of SetUp.
        m_Data.reset();
        PlayerManagersTest::TearDown();
    }

    // Builds description into the data folder; the bytes of "mainData".
    std::vector<uint8_t> Build(const char* description)
    {
        DataBuilder builder;
        std::string error;
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns one. A failed step is therefore reported and the rest of Build
        // still runs.
        EXPECT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        std::vector<uint8_t> bytes;
        // BuildFile hands back the bytes in memory for a later comparison, while WriteFiles puts
        // the file on disk, where Load finds it.
        EXPECT_TRUE(builder.BuildFile(kMainDataFileName, bytes));
        EXPECT_TRUE(builder.WriteFiles(m_Data->Path())) << builder.GetError();
        return bytes;
    }

    // localID is the "id" the description gave the object within "mainData". Tests check the
    // result for null before they use it.
    template<class T>
    T* Load(int32_t localID)
    {
        return m_Data->Load<T>(kMainDataFileName, localID);
    }

    // Optional so that SetUp and TearDown decide its lifetime; a plain member would be constructed
    // before the object model exists.
    std::optional<TestDataFolder> m_Data;
};

struct FieldRow
{
    const char* name;
    const char* type;
};

// Compares the direct children in order, since the order of the fields is part of the stored form.
// Children below that level are not looked at.
void ExpectFields(const TypeTree& node, const std::vector<FieldRow>& rows)
{
    // Equal sizes keep child from running past the end in the loop. A failure here leaves only
    // this helper, and the calling test goes on.
    ASSERT_EQ(node.m_Children.size(), rows.size());
    auto child = node.m_Children.begin();
    for (const FieldRow& row : rows)
    {
        EXPECT_EQ(child->m_Name, row.name);
        EXPECT_EQ(child->m_Type, row.type) << row.name;
        ++child;
    }
}
} // namespace

TEST_F(PlayerManagersFileTest, ManagersRoundTripThroughTheDataBuilderAndThePersistentManager)
{
    const std::vector<uint8_t> written = Build(kDescription);

    InputManager* input = Load<InputManager>(1);
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->GetAxes().size(), 2u); // the stored list replaces the defaults
    const InputAxis& steer = input->GetAxes()[0];
    EXPECT_EQ(steer.m_Name, "Steer");
    EXPECT_EQ(steer.descriptiveName, "Wheel");
    EXPECT_EQ(steer.descriptiveNegativeName, "Left!");
    EXPECT_EQ(steer.negativeButton, 97);
    // The description holds the name "joystick 3 button 7" and the axis holds its code: 330 + 60 +
    // 7 = 397.
    EXPECT_EQ(steer.positiveButton, 330 + 3 * 20 + 7);
    EXPECT_EQ(steer.altNegativeButton, 276);
    // "mouse 0" is 323, so "mouse 4" is 327.
    EXPECT_EQ(steer.altPositiveButton, 327);
    EXPECT_EQ(steer.gravity, 2.5f);
    EXPECT_EQ(steer.dead, 0.125f);
    EXPECT_EQ(steer.sensitivity, 7.0f);
    EXPECT_TRUE(steer.snap);
    EXPECT_FALSE(steer.invert);
    EXPECT_EQ(steer.type, 2);
    EXPECT_EQ(steer.axis, 5);
    EXPECT_EQ(steer.joyNum, 3);
    const InputAxis& go = input->GetAxes()[1];
    EXPECT_EQ(go.positiveButton, 270);
    // An empty button name reads as 0, no key.
    EXPECT_EQ(go.negativeButton, 0);
    EXPECT_TRUE(go.invert);

    TimeManager* time = Load<TimeManager>(2);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetFixedDeltaTime(), 0.015f);
    // The inverse and the smoothed delta are not among the three stored fields, so loading has to
    // derive them from the fixed step just read.
    EXPECT_EQ(time->GetFixedClock().invDeltaTime, 1.0f / 0.015f);
    EXPECT_EQ(time->GetFixedClock().smoothDeltaTime, 0.015f);
    EXPECT_EQ(time->GetMaxAllowedTimestep(), 0.25f);
    EXPECT_EQ(time->GetTimeScale(), 0.75f);

    // Written again from what was read: the same bytes.
    DataBuilder again;
    ASSERT_TRUE(again.AddFile(kMainDataFileName));
    // The objects get the same local IDs and order as in the description, because the rewritten
    // file must match it byte for byte.
    ASSERT_EQ(again.AddObject(kMainDataFileName, *input, 1), 1);
    ASSERT_EQ(again.AddObject(kMainDataFileName, *time, 2), 2);
    std::vector<uint8_t> rewritten;
    ASSERT_TRUE(again.BuildFile(kMainDataFileName, rewritten));
    // Comparing whole files also covers the fields not checked one by one above, such as the
    // second axis's gravity and dead.
    EXPECT_EQ(rewritten, written);
}

TEST_F(PlayerManagersFileTest, ReadingRepairsWhatCodeCannotUse)
{
    // A button name no key has ("Space" is not "space") and a name-less code
    // read as no key; a fixed step outside the range is clamped on load and
    // raises the maximum step.
    Build(R"({ "files": [ { "name": "mainData", "objects": [
        { "id": 1, "class": "InputManager", "fields": { "m_Axes": [
            { "m_Name": "Jump", "descriptiveName": "", "descriptiveNegativeName": "",
              "negativeButton": "", "positiveButton": "Space",
              "altNegativeButton": "joystick 12 button 0", "altPositiveButton": "space",
              "gravity": 1000, "dead": 0.001, "sensitivity": 1000, "snap": false, "invert": false,
              "type": 0, "axis": 0, "joyNum": 0 } ] } },
        { "id": 2, "class": "TimeManager", "fields": {
            "Fixed Timestep": 0, "Maximum Allowed Timestep": 0.25, "m_TimeScale": 1 } },
        { "id": 3, "class": "TimeManager", "fields": {
            "Fixed Timestep": 12, "Maximum Allowed Timestep": 0.25, "m_TimeScale": 1 } } ] } ] })");

    InputManager* input = Load<InputManager>(1);
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->GetAxes().size(), 1u);
    EXPECT_EQ(input->GetAxes()[0].positiveButton, 0);
    // Joystick numbers end at 11, so this name has no code.
    EXPECT_EQ(input->GetAxes()[0].altNegativeButton, 0);
    // A bad name costs only its own button: the valid "space" in the same axis still gives 32.
    EXPECT_EQ(input->GetAxes()[0].altPositiveButton, 32);

    TimeManager* tiny = Load<TimeManager>(2);
    ASSERT_NE(tiny, nullptr);
    // A step of 0 is raised to the lower limit, which also keeps its inverse finite. The maximum
    // of 0.25 is already larger and stays.
    EXPECT_EQ(tiny->GetFixedDeltaTime(), 0.0001f);
    EXPECT_EQ(tiny->GetMaxAllowedTimestep(), 0.25f);
    TimeManager* huge = Load<TimeManager>(3);
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(huge->GetFixedDeltaTime(), 10.0f);
    // The step of 12 is cut to 10 first, and the maximum then rises from 0.25 to that clamped
    // value, not to 12. The inverse follows the clamped step too: 1 / 10 = 0.1.
    EXPECT_EQ(huge->GetMaxAllowedTimestep(), 10.0f);
    EXPECT_EQ(huge->GetFixedClock().invDeltaTime, 0.1f);
}

TEST_F(PlayerManagersFileTest, DefaultsWriteTheirButtonsByName)
{
    // A manager described without fields keeps its 18 default axes.
    Build(R"({ "files": [ { "name": "mainData", "objects": [ { "id": 1, "class": "InputManager" } ] } ] })");
    InputManager* input = Load<InputManager>(1);
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->GetAxes().size(), 18u);
    EXPECT_EQ(input->GetAxes()[17].m_Name, "Cancel");
    // The expected codes are looked up by name, here 330 + 1 = 331, so the defaults have to
    // survive being written as names and read back.
    EXPECT_EQ(input->GetAxes()[17].altPositiveButton, StringToKeyCode("joystick button 1"));
    EXPECT_EQ(input->GetAxes()[4].positiveButton, StringToKeyCode("left cmd"));
}

TEST_F(PlayerManagersFileTest, TypeTreesDescribeTheStoredForms)
{
    constexpr uint32_t kMetaSetting = 0x800;
    TypeTree tree;
    // The tree is generated from the fixture's live manager, so this test needs no built file.
    GenerateTypeTree(*m_Input, tree, 0);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "InputManager");
    EXPECT_EQ(tree.m_Version, 2);
    ASSERT_EQ(tree.m_Children.size(), 1u);
    const TypeTree& axes = tree.m_Children.front();
    EXPECT_EQ(axes.m_Name, "m_Axes");
    EXPECT_EQ(axes.m_Type, "vector");
    // Only this bit is tested, so the vector node may carry other flags; the time manager's fields
    // below must have exactly this flag.
    EXPECT_NE(axes.m_MetaFlag & kMetaSetting, 0u);
    // The vector's first child is its array node, and the last child of that describes one
    // element.
    const TypeTree& element = axes.m_Children.front().m_Children.back();
    EXPECT_EQ(element.m_Name, "data");
    EXPECT_EQ(element.m_Type, "InputAxis");
    EXPECT_EQ(element.m_Version, 3);
    // The four buttons are strings here although the axis holds integer codes in memory, which is
    // why files store key names.
    ExpectFields(element, {{"m_Name", "string"},
                           {"descriptiveName", "string"},
                           {"descriptiveNegativeName", "string"},
                           {"negativeButton", "string"},
                           {"positiveButton", "string"},
                           {"altNegativeButton", "string"},
                           {"altPositiveButton", "string"},
                           {"gravity", "float"},
                           {"dead", "float"},
                           {"sensitivity", "float"},
                           {"snap", "bool"},
                           {"invert", "bool"},
                           {"type", "int"},
                           {"axis", "int"},
                           {"joyNum", "int"}});

    TypeTree timeTree;
    GenerateTypeTree(*m_Time, timeTree, 0);
    EXPECT_EQ(timeTree.m_Type, "TimeManager");
    EXPECT_EQ(timeTree.m_Version, 1);
    ExpectFields(timeTree,
                 {{"Fixed Timestep", "float"}, {"Maximum Allowed Timestep", "float"}, {"m_TimeScale", "float"}});
    for (const TypeTree& field : timeTree.m_Children)
    {
        EXPECT_EQ(field.m_MetaFlag, kMetaSetting) << field.m_Name;
        // Each field is a single 4-byte float.
        EXPECT_EQ(field.m_ByteSize, 4);
    }
}
