/*
 * Turns JSON descriptions into objects and checks the result at three points: after a full trip
 * through written files, directly in the builder's memory, and in the error text when the
 * description is wrong. The file trip goes from description to builder to disk, then through the
 * fixture's loader. Faulty descriptions must be refused with a message that starts with the place
 * of the mistake, such as files[0].objects[0], followed by the field.
 */
#include "Runtime/Serialization/Tests/PersistentTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Serialization/PersistentManager.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#ifndef KELTO_SERIALIZATION_TEST_DATA
#error "KELTO_SERIALIZATION_TEST_DATA names the folder of the test descriptions"
#endif

using DataBuilderJsonTest = PersistentTest;

// The JSON description of WriteCrossFileScene loads like the scene built in code.
TEST_F(DataBuilderJsonTest, DescriptionBuildsFilesThatLoad)
{
    {
        // The inner scope ends the builder before anything is loaded, so the objects checked below
        // come from the written files and not from the builder.
        DataBuilder builder;
        std::string error;
        ASSERT_TRUE(LoadJsonDescriptionFile(KELTO_SERIALIZATION_TEST_DATA "/CrossFileScene.json", builder, error))
            << error;
        ASSERT_TRUE(builder.WriteFiles(m_Folder.Path())) << builder.GetError();
    }
    // Starts after the build, so the count at the end covers loading and following the references
    // only.
    ConsoleCapture console;
    LoadTestAsset* level = Load("level0", 1);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->m_Value, 30);
    EXPECT_EQ(level->m_Label, "level object");
    EXPECT_EQ(level->m_Shorts, (std::vector<int16_t>{1, -2, 3}));
    // The strong reference is checked for null before it is used through the arrow; a reference
    // that did not resolve then fails the test instead of crashing it.
    ASSERT_NE(level->m_Strong.Dereference(), nullptr);
    EXPECT_EQ(level->m_Strong->m_Label, "first shared");
    EXPECT_EQ(level->m_Weak->m_Value, 20);
    ASSERT_EQ(level->m_Items.size(), 2u);
    // Compares addresses: two references to one stored object must lead to the same object in
    // memory, not to two copies.
    EXPECT_EQ(level->m_Items[1].Dereference(), level->m_Weak.Dereference());
    // The shared object refers back to the level, so loading has to cope with a cycle.
    EXPECT_EQ(level->m_Strong->m_Strong.Dereference(), level);
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
}

// Every kind of field of the transfer test class, described by name.
TEST_F(DataBuilderJsonTest, EveryKindOfFieldIsDescribed)
{
    // Object 1 refers to object 2, which is described after it, and to itself, so references can't
    // depend on the order of the objects. A reference without "file" means the same file. Map keys
    // are JSON strings even for numbers, and the pair in m_Weights is an array of two.
    const char* description = R"({ "files": [ { "name": "assets", "objects": [
        { "id": 1, "class": "TransferTestAsset", "fields": {
            "m_Count": -5, "m_Enabled": true, "m_Title": "title",
            "m_Single": { "id": 2 },
            "m_List": [ { "id": 2 }, null ],
            "m_ByNumber": { "7": { "id": 2 }, "-1": null },
            "m_Weights": [ [ { "id": 2 }, 3 ] ],
            "m_Inner": { "m_Short": 300, "m_Label": "inner", "m_Values": [0.5, 2] },
            "m_Fixed": [ null, { "id": 1 } ],
            "m_Numbers": [1, 2, 3] } },
        { "id": 2, "class": "TransferTestAsset" } ] } ] })";
    DataBuilder builder;
    std::string error;
    ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
    // The cast is unchecked and relies on the class named in the description.
    TransferTestAsset* first = static_cast<TransferTestAsset*>(builder.FindObject("assets", 1));
    Object* second = builder.FindObject("assets", 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_Count, -5);
    EXPECT_TRUE(first->m_Enabled);
    EXPECT_EQ(first->m_Title, "title");
    // References are compared by instance ID, so this check does not need to dereference them.
    EXPECT_EQ(first->m_Single.GetInstanceID(), second->GetInstanceID());
    ASSERT_EQ(first->m_List.size(), 2u);
    EXPECT_TRUE(first->m_List[1].IsNull());
    // The size is checked before the lookup below, because operator[] would add a missing key 7
    // and so change the count.
    EXPECT_EQ(first->m_ByNumber.size(), 2u);
    EXPECT_EQ(first->m_ByNumber[7].GetInstanceID(), second->GetInstanceID());
    EXPECT_EQ(first->m_Weights.begin()->second, 3);
    EXPECT_EQ(first->m_Inner.m_Short, 300);
    EXPECT_EQ(first->m_Inner.m_Label, "inner");
    EXPECT_EQ(first->m_Inner.m_Values, (std::vector<float>{0.5f, 2.0f}));
    EXPECT_EQ(first->m_Fixed[1].GetInstanceID(), first->GetInstanceID());
    EXPECT_EQ(first->m_Numbers, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(DataBuilderJsonTest, MistakesNameTheirPlace)
{
    // Each text replaces the "fields" value of the same object. 3000000000 is above 2147483647,
    // the largest int, and 70000 is above 32767, the largest SInt16; both must be refused, not
    // cut. In the last case the message also carries the index of the faulty element.
    const struct
    {
        const char* fields;
        const char* message;
    } cases[] = {
        {R"({ "m_Valu": 1 })", "files[0].objects[0]: fields: unknown field 'm_Valu' of LoadTestAsset"},
        {R"({ "m_Value": 3000000000 })", "files[0].objects[0]: m_Value: expects a value of type int, got 3000000000"},
        {R"({ "m_Label": 5 })", "files[0].objects[0]: m_Label: expects"},
        {R"({ "m_Strong": { "id": 9 } })", "files[0].objects[0]: m_Strong: no object 9 in file 'f'"},
        {R"({ "m_Strong": { "file": "g", "id": 1 } })",
         "files[0].objects[0]: m_Strong: object 1 of 'g' is a TransferTestAsset, the reference expects a LoadTestAsset"},
        {R"({ "m_Shorts": [1, 70000] })", "files[0].objects[0]: m_Shorts[1]: expects a value of type SInt16"},
    };
    for (const auto& test : cases)
    {
        // File "g" exists for the case with the wrong class: its object 1 is found, but it is a
        // TransferTestAsset. It follows "f", so the reference points forward to a later file.
        const std::string description =
            std::string(R"({ "files": [ { "name": "f", "objects": [ { "id": 1, "class": "LoadTestAsset", "fields": )") +
            test.fields + R"( } ] }, { "name": "g", "objects": [ { "id": 1, "class": "TransferTestAsset" } ] } ] })";
        DataBuilder builder;
        std::string error;
        EXPECT_FALSE(LoadJsonDescription(description, builder, error)) << test.fields;
        // A search backwards from position 0 can match only at the start, so this tests for a
        // prefix. The table can then leave out the end of a long message.
        EXPECT_EQ(error.rfind(test.message, 0), 0u) << error;
    }
    DataBuilder builder;
    std::string error;
    // The object has no "id" either, yet the unknown class is what gets reported.
    EXPECT_FALSE(LoadJsonDescription(R"({ "files": [ { "name": "f", "objects": [ { "class": "Nope" } ] } ] })",
                                     builder, error));
    EXPECT_EQ(error, "files[0].objects[0]: class 'Nope' is not a registered class that can be created");
    EXPECT_FALSE(LoadJsonDescription("{ not json", builder, error));
    // Version 10 is one above the highest accepted version. For this and the broken JSON only the
    // refusal is checked, not the text.
    EXPECT_FALSE(LoadJsonDescription(R"({ "files": [ { "name": "f", "version": 10 } ] })", builder, error));
}
