// Script objects in data-builder descriptions: a component names its managed
// class and gives its script fields by name; the build writes its script
// asset and the player's reader loads the fields back. Mistakes fail the
// build naming the field's path; a reference the reader cannot store is
// logged.
#include "ScriptingApi/Core/Tests/AssetApiTestClasses.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace AssetApiTest;

namespace
{
// A texture and a prefab in shared assets; a scene object with a Loadout
// listed before the Mover it refers to.
const char kArmory[] = R"({ "files": [
  { "name": "sharedassets0.assets", "objects": [
    { "id": 1, "class": "Texture2D", "fields": { "m_Name": "badge" },
      "pixels": { "width": 4, "height": 4, "pattern": "solid", "colors": [[9, 8, 7, 255]] } },
    { "id": 2, "class": "GameObject",
      "fields": { "m_Name": "Crate", "m_Component": [[4, { "id": 3 }]], "m_IsActive": true } },
    { "id": 3, "class": "Transform", "fields": { "m_GameObject": { "id": 2 } } } ] },
  { "name": "level0", "objects": [
    { "id": 1, "class": "GameObject",
      "fields": { "m_Name": "Armory", "m_IsActive": true,
                  "m_Component": [[4, { "id": 2 }], [114, { "id": 3 }], [114, { "id": 4 }]] } },
    { "id": 2, "class": "Transform", "fields": { "m_GameObject": { "id": 1 } } },
    { "id": 3, "script": "AssetTests.Loadout",
      "fields": { "m_GameObject": { "id": 1 }, "m_Enabled": 1,
                  "armed": true, "shots": -12, "range": 2.5, "label": "rifle", "rarity": 7,
                  "offset": { "x": 1, "y": 2, "z": 3 }, "tint": { "r": 0.5, "g": 0.25, "b": 1, "a": 1 },
                  "slot": { "count": 4, "weight": 0.5 }, "ammo": [30, 0, 5], "notes": ["front", "back"],
                  "perks": [ { "name": "haste", "level": 3 } ],
                  "prefab": { "file": "sharedassets0.assets", "id": 2 },
                  "icon": { "file": "sharedassets0.assets", "id": 1 },
                  "partner": { "id": 4 } } },
    { "id": 4, "script": "Mover", "fields": { "m_GameObject": { "id": 1 }, "m_Enabled": 1 } } ] } ] })";

// One file "level0" holding a game object (1), a texture (2), a Mover (3)
// and the object under test (4).
std::string LevelWith(const std::string& object)
{
    // The object is pasted in as the fourth list entry, so it has id 4 but index 3, and this is
    // why the expected error paths read files[0].objects[3]. It must be one complete JSON object,
    // since a comma stands before it and the closing brackets follow it directly.
    return R"({ "files": [ { "name": "level0", "objects": [
      { "id": 1, "class": "GameObject", "fields": { "m_Name": "Holder" } },
      { "id": 2, "class": "Texture2D", "fields": { "m_Name": "plain" } },
      { "id": 3, "script": "Mover", "fields": { "m_GameObject": { "id": 1 } } },
      )" + object + " ] } ] }";
}

// The description's files, written into data.
void WriteDescription(const std::string& description, TestDataFolder& data)
{
    // The gtest ASSERT macros return from the function they stand in, so a failure here ends this
    // helper but not the test that called it. Callers wrap the call in ASSERT_NO_FATAL_FAILURE to
    // stop as well, before they load files that were not written.
    DataBuilder builder;
    std::string error;
    ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
    ASSERT_TRUE(builder.WriteFiles(data.Path())) << builder.GetError();
}

ScriptBehaviour* BehaviourOfWrapper(System::Object* wrapper)
{
    // Goes from the managed wrapper to the native object by instance ID. The dynamic_cast turns an
    // object of another kind into null, so callers check the result before using it.
    return dynamic_cast<ScriptBehaviour*>(Object::FindByInstanceID(GetInstanceIDFromScriptingObject(wrapper)));
}
} // namespace

TEST(ScriptDescription, EveryFieldKindLoadsBackAndTheScriptAssetNamesTheClass)
{
    TestDataFolder data;
    // Building and writing are finished before the console is captured, so the zero count at the
    // end of the test speaks for the load and the checks, not for the build.
    ASSERT_NO_FATAL_FAILURE(WriteDescription(kArmory, data));
    ConsoleCapture console;
    ScriptBehaviour* loaded = data.Load<ScriptBehaviour>("level0", 3);
    ASSERT_NE(loaded, nullptr);
    // The objects beside the loaded one: the game object, its Transform and the Mover from level0,
    // then the texture, prefab and prefab Transform from the shared assets. Object 3 is the one
    // obtained through Load.
    for (int32_t id : {1, 2, 4})
        data.DestroyLater(data.InstanceIDOf("level0", id));
    for (int32_t id : {1, 2, 3})
        data.DestroyLater(data.InstanceIDOf("sharedassets0.assets", id));
    // The description holds no script asset, only a class name. The one found here was added by
    // the build, and it must carry both the full class name and the assembly for the class to be
    // found again.
    ScriptAsset* script = loaded->GetScript().Dereference();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetScriptFullClassName(), "AssetTests.Loadout");
    EXPECT_EQ(script->GetAssemblyName(), "Assembly-CSharp.dll");
    Ref<Loadout> copy = As<Loadout>(loaded->GetInstance());
    ASSERT_TRUE(copy);

    EXPECT_TRUE(copy->armed);
    EXPECT_EQ(copy->shots, -12);
    // Exact comparison works for the float fields because the chosen values, such as 2.5, 0.25 and
    // 0.5, have exact binary forms.
    EXPECT_EQ(copy->range, 2.5f);
    EXPECT_EQ(copy->label->ToUtf8(), "rifle");
    // The description gives the enum as the plain number 7, and the field reads back as the
    // enumerator with that value.
    EXPECT_EQ(copy->rarity, Rarity::Epic);
    EXPECT_EQ(copy->offset.y, 2.0f);
    EXPECT_EQ(copy->offset.z, 3.0f);
    EXPECT_EQ(copy->tint.g, 0.25f);
    EXPECT_EQ(copy->slot.count, 4);
    EXPECT_EQ(copy->slot.weight, 0.5f);
    // The null test comes first in the condition, so an array that was not loaded fails the test
    // here instead of being dereferenced. The two lists below are guarded in the same way.
    ASSERT_TRUE(copy->ammo && copy->ammo->get_Length() == 3);
    EXPECT_EQ((*copy->ammo)[0], 30);
    EXPECT_EQ((*copy->ammo)[2], 5);
    ASSERT_TRUE(copy->notes && copy->notes->get_Count() == 2);
    EXPECT_EQ(copy->notes->get_Item(1)->ToUtf8(), "back");
    ASSERT_TRUE(copy->perks && copy->perks->get_Count() == 1);
    EXPECT_EQ(copy->perks->get_Item(0)->name->ToUtf8(), "haste");
    EXPECT_EQ(copy->perks->get_Item(0)->level, 3);

    // The three references reach the loaded prefab, texture and component.
    ASSERT_TRUE(copy->prefab);
    // Comparing instance IDs shows that the wrapper stands for the very object loaded from the
    // file, which a comparison of names or contents would not prove.
    EXPECT_EQ(GetInstanceIDFromScriptingObject(copy->prefab.Get()), data.InstanceIDOf("sharedassets0.assets", 2));
    ASSERT_TRUE(copy->icon);
    EXPECT_EQ(GetInstanceIDFromScriptingObject(copy->icon.Get()), data.InstanceIDOf("sharedassets0.assets", 1));
    ASSERT_TRUE(copy->partner);
    ScriptBehaviour* partner = BehaviourOfWrapper(copy->partner.Get());
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->GetInstanceID(), data.InstanceIDOf("level0", 4));
    // The description says just "Mover", so the full name here shows that the short name was
    // resolved to the class in its namespace.
    EXPECT_EQ(partner->GetScriptFullClassName(), "AssetTests.Mover");
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
}

TEST(ScriptDescription, MistakesFailNamingTheirPath)
{
    // Each row is an object for LevelWith and the text its error must contain. References are
    // checked against what LevelWith puts in the file: icon pointing at id 1 meets the GameObject
    // there, while the field expects a Texture2D.
    const struct
    {
        const char* object;
        // Searched for as a part of the whole message, so a row may give just the piece that
        // matters, such as the path before the colon or the name of the field.
        const char* error;
    } cases[] = {
        {R"({ "id": 4, "script": "AssetTests.Nowhere" })",
         "files[0].objects[3].script: no script class 'AssetTests.Nowhere'"},
        {R"({ "id": 4, "script": "Loadout", "fields": { "bullets": 3 } })", "unknown field 'bullets'"},
        {R"({ "id": 4, "script": "Loadout", "fields": { "shots": "many" } })", "shots: expects a value of type int"},
        {R"({ "id": 4, "script": "Loadout", "fields": { "perks": [ { "name": 5 } ] } })", "perks"},
        {R"({ "id": 4, "script": "Loadout", "fields": { "icon": { "id": 1 } } })",
         "icon: object 1 of 'level0' is a GameObject, the field expects a Texture2D"},
        {R"({ "id": 4, "script": "Loadout", "fields": { "partner": { "id": 4 } } })",
         "partner: object 4 of 'level0' is a ScriptBehaviour (AssetTests.Loadout), the field expects a Mover"},
        {R"({ "id": 4, "script": "Loadout", "fields": { "prefab": { "id": 3 } } })",
         "prefab: object 3 of 'level0' is a ScriptBehaviour (AssetTests.Mover), the field expects a GameObject"},
        {R"({ "id": 4, "class": "Texture2D", "script": "Loadout" })",
         "files[0].objects[3].script: a script is given to a ScriptBehaviour, not to a Texture2D"},
        {R"({ "id": 4, "script": "Perk" })", "files[0].objects[3].script: "},
        {R"({ "id": 4, "script": 7 })", "files[0].objects[3].script: expects the name of a script class"},
    };
    for (const auto& test : cases)
    {
        // A new builder for each row keeps what a failed description left behind out of the next
        // one.
        DataBuilder builder;
        std::string error;
        // EXPECT instead of ASSERT lets the remaining rows run after a mismatch, and the streamed
        // object tells which row it was.
        EXPECT_FALSE(LoadJsonDescription(LevelWith(test.object), builder, error)) << test.object;
        EXPECT_NE(error.find(test.error), std::string::npos) << test.object << "\n  gave: " << error;
    }
}

TEST(ScriptDescription, TheScriptingManagerListsTheScriptsAndTheirAssembly)
{
    // "Mover" and "AssetTests.Mover" name one class, so three script objects need two script
    // assets. They take the ids after the manager's 1, in order of first use: Mover gets 2 and
    // Loadout gets 3.
    const std::string description = R"({ "files": [
      { "name": "mainData", "objects": [ { "id": 1, "class": "AotrunManager" } ] },
      { "name": "level0", "objects": [ { "id": 1, "script": "Mover" }, { "id": 2, "script": "AssetTests.Mover" },
                                       { "id": 3, "script": "Loadout" } ] } ] })";
    TestDataFolder data;
    ASSERT_NO_FATAL_FAILURE(WriteDescription(description, data));
    // Written, not loaded: loading a scripting manager would open its assemblies.
    std::string text;
    // The serialized file is read as raw text, so the assembly names are found by searching its
    // bytes, without creating the manager object.
    ASSERT_TRUE(ReadTextFile(data.Path() + "/mainData", text));
    EXPECT_NE(text.find("KeltoEngine.dll"), std::string::npos);
    EXPECT_LT(text.find("KeltoEngine.dll"), text.find("Assembly-CSharp.dll")) << "the engine's assembly first";
    // One script asset per class, in mainData beside the manager.
    ScriptAsset* mover = data.Load<ScriptAsset>("mainData", 2);
    ScriptAsset* loadout = data.Load<ScriptAsset>("mainData", 3);
    ASSERT_TRUE(mover && loadout);
    EXPECT_EQ(mover->GetClassName(), "Mover");
    EXPECT_EQ(loadout->GetClassName(), "Loadout");
    // Id 4 must be empty: a third asset here would mean that the two spellings of Mover had been
    // counted as two classes.
    EXPECT_EQ(data.Load<ScriptAsset>("mainData", 4), nullptr);
}

// Scripts listed beside the files: their assets are written though no object
// uses them (a player adds such components by class name).
TEST(ScriptDescription, ListedScriptsAreWrittenWithoutObjects)
{
    // The assets get ids in the order of this list, following the manager's 1. Both spellings of a
    // class name, with and without the namespace, are accepted here too.
    const std::string description = R"({ "scripts": ["AssetTests.Mover", "Loadout"], "files": [
      { "name": "mainData", "objects": [ { "id": 1, "class": "AotrunManager" } ] } ] })";
    TestDataFolder data;
    ASSERT_NO_FATAL_FAILURE(WriteDescription(description, data));
    ScriptAsset* mover = data.Load<ScriptAsset>("mainData", 2);
    ScriptAsset* loadout = data.Load<ScriptAsset>("mainData", 3);
    ASSERT_TRUE(mover && loadout);
    EXPECT_EQ(mover->GetScriptFullClassName(), "AssetTests.Mover");
    EXPECT_EQ(loadout->GetClassName(), "Loadout");

    const struct
    {
        // Raw JSON pasted in as the value of "scripts", brackets and quotes included, which lets a
        // row give something other than an array.
        const char* scripts;
        // Positions in the path count from zero: with ["Mover", "AssetTests.Nowhere"] the first
        // name is accepted and the error names scripts[1].
        const char* error;
    } cases[] = {
        {R"("Mover")", "scripts: expects an array of script class names"},
        {R"(["Mover", "AssetTests.Nowhere"])", "scripts[1]: no script class 'AssetTests.Nowhere'"},
        {R"([7])", "scripts[0]: expects the name of a script class"},
        {R"(["Perk"])", "scripts[0]: "},
    };
    for (const auto& test : cases)
    {
        DataBuilder builder;
        std::string error;
        // The file list is valid and has no objects, so the scripts value is the one thing in the
        // text that can be refused.
        const std::string text = std::string(R"({ "scripts": )") + test.scripts +
                                 R"(, "files": [ { "name": "mainData", "objects": [] } ] })";
        EXPECT_FALSE(LoadJsonDescription(text, builder, error)) << test.scripts;
        EXPECT_NE(error.find(test.error), std::string::npos) << test.scripts << "\n  gave: " << error;
    }
}

// Written from code with a wrongly typed object in a reference field (a
// description cannot give one): the reader leaves it null and says which field.
TEST(ScriptDescription, TheReaderLogsAReferenceThatDoesNotFitItsField)
{
    // Declared outside the block because the files must outlast the builder: it is gone by the
    // time the load starts, and the load works from the folder alone.
    TestDataFolder data;
    {
        DataBuilder builder;
        std::string error;
        // Loadout is given without fields, so the description itself passes the type checks. The
        // misfit is put in afterwards, in memory.
        ASSERT_TRUE(LoadJsonDescription(LevelWith(R"({ "id": 4, "script": "Loadout" })"), builder, error)) << error;
        // The static_casts are unchecked and rely on LevelWith: id 3 is its Mover and id 4 the
        // Loadout passed in above.
        auto* holder = static_cast<ScriptBehaviour*>(builder.FindObject("level0", 4));
        auto* stranger = static_cast<ScriptBehaviour*>(builder.FindObject("level0", 3));
        Ref<Loadout> loadout = As<Loadout>(holder->GetInstance());
        ASSERT_TRUE(loadout);
        // A Mover stands where a texture belongs.
        System::Object* wrongly = stranger->GetInstance();
        // Copies the bare pointer over the field, because a typed assignment would not accept a
        // Mover as a texture. This counts on the reference holding its object pointer in its first
        // bytes.
        std::memcpy(static_cast<void*>(&loadout->icon), &wrongly, sizeof(wrongly));
        // The write must succeed despite the misfit, since the test is about what the reader does
        // with it.
        ASSERT_TRUE(builder.WriteFiles(data.Path())) << builder.GetError();
    }
    ConsoleCapture console;
    ScriptBehaviour* loaded = data.Load<ScriptBehaviour>("level0", 4);
    ASSERT_NE(loaded, nullptr);
    for (int32_t id : {1, 2, 3})
        data.DestroyLater(data.InstanceIDOf("level0", id));
    Ref<Loadout> copy = As<Loadout>(loaded->GetInstance());
    ASSERT_TRUE(copy);
    // The misfit costs this one field and not the object: the component and its Loadout instance
    // were still loaded.
    EXPECT_FALSE(copy->icon);
    EXPECT_EQ(console.Count("The script field 'icon' refers to a Mover where a Texture2D is expected: it is left null."),
              1)
        << console.Text();
}
