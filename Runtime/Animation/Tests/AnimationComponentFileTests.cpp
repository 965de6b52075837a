// The Animation component described to the data builder, written into a
// data folder and loaded through the persistent manager.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Tests/AnimationTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

namespace
{
using AnimationComponentFileTest = AnimationTest;

TEST_F(AnimationComponentFileTest, BuiltComponentLoadsItsClipsAndSettings)
{
    // The wrap modes differ so that their source can be told: walk has 2, attack names none, the
    // component has 1. Clip 1 appears both as the default clip and in the list.
    const std::string description = R"({ "files": [ { "name": "sharedassets0.assets", "objects": [
        { "id": 1, "class": "AnimationClip", "fields": { "m_Name": "walk", "m_WrapMode": 2 } },
        { "id": 2, "class": "AnimationClip", "fields": { "m_Name": "attack" } },
        { "id": 3, "class": "Animation", "fields": {
            "m_Enabled": 1, "m_Animation": { "id": 1 }, "m_Animations": [ { "id": 1 }, { "id": 2 } ],
            "m_WrapMode": 1, "m_PlayAutomatically": false, "m_AnimatePhysics": true, "m_CullingType": 3 } } ] } ] })";
    TestDataFolder folder;
    {
        DataBuilder builder;
        std::string error;
        ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(folder.Path())) << builder.GetError();
    }
    // Started after the build, so just the messages from loading count.
    ConsoleCapture console;
    Animation* animation = folder.Load<Animation>("sharedassets0.assets", 3);
    ASSERT_NE(animation, nullptr);
    // Loading clip 1 gives the same object the component refers to, so the pointers can be
    // compared.
    EXPECT_EQ(animation->GetClip(), folder.Load<AnimationClip>("sharedassets0.assets", 1));
    // Clip 1 is the default clip and a list entry, yet it counts once.
    ASSERT_EQ(animation->GetClips().size(), 2u);
    EXPECT_EQ(animation->GetWrapMode(), 1);
    EXPECT_FALSE(animation->GetPlayAutomatically());
    EXPECT_TRUE(animation->GetAnimatePhysics());
    EXPECT_EQ(animation->GetCullingType(), 1) << "2 and 3 read as 1";
    // One state per clip, named after it; a clip's own wrap mode wins over
    // the component's.
    ASSERT_EQ(animation->GetStateCount(), 2);
    EXPECT_EQ(animation->GetStateAtIndex(0)->GetName(), "walk");
    EXPECT_EQ(animation->GetStateAtIndex(0)->GetWrapMode(), 2);
    // The attack clip has no wrap mode of its own, so the component's 1 applies, while walk keeps
    // its 2.
    EXPECT_EQ(animation->GetStateAtIndex(1)->GetWrapMode(), 1);
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
}
} // namespace
