// A GUI skin read from a data file: the engine fills its fields (styles and
// their object references remapped to the loaded objects), then enables it,
// which rebuilds its table and refreshes each style's cached references.
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/Text/Font.h"

#include "ScriptingApi/IMGUI/GUIUtility.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Scripting/IMGUIBindings/IMGUIBindings.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Platform/Aotrun/Aotrun.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialization/Tests/TestDataFolder.h"
#include "Runtime/Text/Font.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Object.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Aotrun;
using KeltoEngine::GUISkin;
using ScriptStyle = KeltoEngine::GUIStyle;

// Skins are written to a data file in a temporary folder and loaded back, first from live objects,
// then from a JSON description. The first test saves a script, a skin and a font under ids 1, 2
// and 3, destroys the skin and font, and reads id 2 back, so a font found on the loaded style must
// be the loaded one. The second remaps the default resources path to its own file and asks for the
// default skin through the raw internal call and through GUIUtility. Both work on process-wide
// state, so each ends by undoing what it set up.
TEST(GUISkinAsset, ASkinReadFromAFileRefreshesItsStylesReferences)
{
    Ref<GUISkin> skin = KeltoEngine::ScriptableObject::CreateInstance<GUISkin>();
    ASSERT_TRUE(skin);
    auto* font = static_cast<::Font*>(Object::Produce(ClassID::Font, 0, kMemBaseObject, kRegisterNow));
    font->ResetToDefaults();
    font->AwakeAfterLoad(kAwakePlain);
    Ref<ScriptStyle> fancy = New<ScriptStyle>();
    fancy->set_name("Fancy"_s);
    // The id goes straight into the native record, past the managed setter, so a cached font seen
    // after the load has to come from the refresh.
    static_cast<::GUIStyle*>(fancy->NativePointer())->font.instanceID = font->GetInstanceID();
    skin->set_customStyles(Array<ScriptStyle>::New({fancy}));

    auto* native = static_cast<ScriptBehaviour*>(Object::FindByInstanceID(GetInstanceIDFromScriptingObject(skin.Get())));
    ASSERT_NE(native, nullptr);
    ScriptAsset* script = native->GetScript().Dereference();
    ASSERT_NE(script, nullptr);
    const char* const kFile = "skin.assets";
    // An optional lets reset() end the folder at a chosen point, here while the managed references
    // of this scope still exist.
    std::optional<TestDataFolder> data;
    data.emplace();
    {
        DataBuilder builder;
        ASSERT_TRUE(builder.AddFile(kFile));
        // The returned ids are checked because the lookups after the load address objects by these
        // same numbers.
        ASSERT_EQ(builder.AddObject(kFile, *script, 1), 1);
        ASSERT_EQ(builder.AddObject(kFile, *native, 2), 2);
        ASSERT_EQ(builder.AddObject(kFile, *font, 3), 3);
        ASSERT_TRUE(builder.WriteFiles(data->Path())) << builder.GetError();
    }
    // With the originals gone, a reference still holding an old id could not pass for a loaded
    // one. The managed fancy stays referenced for the comparison below.
    DestroySingleObject(native);
    DestroySingleObject(font);

    ScriptBehaviour* loaded = data->Load<ScriptBehaviour>(kFile, 2);
    ASSERT_NE(loaded, nullptr);
    // The test asks for id 2 alone; the script and font it refers to are listed for destruction
    // too.
    data->DestroyLater(data->InstanceIDOf(kFile, 1));
    data->DestroyLater(data->InstanceIDOf(kFile, 3));
    Ref<GUISkin> copy = As<GUISkin>(loaded->GetInstance());
    ASSERT_TRUE(copy);
    Ref<ScriptStyle> style = copy->FindStyle("fancy"_s);
    ASSERT_TRUE(style) << "the table was built when the skin was enabled";
    EXPECT_NE(style.Get(), fancy.Get());
    // File id 3 became a new instance id on loading. The native record and the managed cached font
    // must both agree on it.
    const int32_t loadedFont = data->InstanceIDOf(kFile, 3);
    EXPECT_EQ(static_cast<const ::GUIStyle*>(style->NativePointer())->font.instanceID, loadedFont);
    ASSERT_TRUE(style->CachedFont()) << "refreshed when enabled";
    EXPECT_EQ(GetInstanceIDFromScriptingObject(style->CachedFont().Get()), loadedFont);
    EXPECT_EQ(copy->get_box()->get_name()->ToUtf8(), "box");
    data.reset();
}

// The built-in skin "GameSkin/GameSkin.guiskin" read from the default
// resources: one object for every skin mode, enabled (its table built), and
// the pass's default skin without the in-memory fallback.
TEST(GUISkinAsset, TheBuiltinSkinIsTheDefaultSkinForEveryMode)
{
    std::optional<TestDataFolder> data;
    data.emplace();
    {
        DataBuilder builder;
        std::string error;
        ASSERT_TRUE(LoadJsonDescription(R"({ "files": [ { "name": "kelto default resources", "objects": [
            { "id": 11001, "class": "Texture2D", "fields": { "m_Name": "box" },
              "pixels": { "width": 4, "height": 4, "pattern": "solid", "colors": [[9, 8, 7, 255]] } },
            { "id": 11000, "script": "KeltoEngine.GUISkin", "fields": { "m_Name": "GameSkin",
                "m_box": { "m_Name": "box", "m_Normal": { "m_Background": { "id": 11001 } } },
                "m_label": { "m_Name": "label", "m_WordWrap": true } } } ] } ] })",
                                        builder, error))
            << error;
        ASSERT_TRUE(builder.WriteFiles(data->Path())) << builder.GetError();
    }
    // The remap comes before InitializeBuiltinResources, so a lookup of that path from there on
    // lands in the test's folder.
    GetPersistentManager()->SetPathRemap("library/kelto default resources",
                                         AppendPathName(data->Path(), "kelto default resources"));
    InitializeBuiltinResources();
    // Drops a default skin kept from earlier in the process, so the first skinOf call has to look
    // it up afresh.
    ForgetGUIDefaultSkin();
    using SkinCall = System::Object* (*)(int32_t);
    auto skinOf = reinterpret_cast<SkinCall>(
        aotrun_resolve_internal_call("KeltoEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)"));
    Ref<GUISkin> skin = As<GUISkin>(skinOf(0));
    ASSERT_TRUE(skin);
    EXPECT_EQ(skinOf(1), skin.Get());
    EXPECT_EQ(skin->get_name()->ToUtf8(), "GameSkin");
    EXPECT_EQ(skin->FindStyle("LABEL"_s), skin->get_label()) << "enabled: the table is built";
    EXPECT_TRUE(skin->get_label()->get_wordWrap());
    // The JSON names the background by file id 11001; following that reference and looking the
    // texture up by resource path must give one and the same object.
    EXPECT_EQ(static_cast<const ::GUIStyle*>(skin->get_box()->NativePointer())->states[0].background.instanceID,
              GetBuiltinResource(ClassID::Texture2D, "GameSkin/box.png")->GetInstanceID());
    // Capturing starts only here, so output from the loading above is not counted against the
    // silent lookup.
    ConsoleCapture console;
    EXPECT_EQ(KeltoEngine::GUIUtility::GetDefaultSkin(), skin);
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();

    // Teardown goes from user to owner: the remembered default skin, the built-in resources, the
    // test's own reference, and the folder last.
    ForgetGUIDefaultSkin();
    CleanupBuiltinResources();
    skin = nullptr;
    data.reset();
}
