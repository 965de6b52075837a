// The game's content as Content/Game describes it, built in-process: the
// manifest names every scene (in build order) and resource (with its type),
// and the build holds exactly those; the enemy template makes its 79 models;
// the generated tone reads back its length.
#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Battle/Hits/HitsLiterals.h"
#include "Game/Battle/FrameTimerButton.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/State/GameGlobals.h"
#include "Game/State/GameState.h"
#include "Game/Data/GameData.h"
#include "Game/Effects/Targets/TargetTexts.h"
#include "Game/Enemies/EnemiesLiterals.h"
#include "Game/Menus/ItemScrollMenu.h"
#include "Game/Menus/Shop/ItemListMenu.h"
#include "Game/Menus/MenuSceneNames.h"
#include "Game/Menus/Shop/AdEventMenu.h"
#include "Game/Menus/Shop/ShopDetailPanel.h"
#include "Game/Menus/Shop/ShopListMenu.h"
#include "Game/Session/LinkChain.h"
#include "Game/Session/NetClient.h"
#include "Game/Session/SessionHost.h"
#include "Game/Session/SessionSceneNames.h"
#include "Game/Toolkit/GuiElementLayout.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/TouchButton.h"
#include "Game/Toolkit/ButtonPanel.h"
#include "Game/Toolkit/ContextButtonPanel.h"
#include "Runtime/Shaders/ScriptMapper.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Player/ResourceManager.h"

#include "Runtime/Serialization/AssetTypeQuery.h"
#include "Runtime/Serialization/BuildSettings.h"
#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ConversionHelpers.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Objects/TextAsset.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/Core/Files/FileUtilities.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>

namespace
{
const std::string kContent = KELTO_GAME_CONTENT_FOLDER;

nlohmann::json ReadManifest()
{
    std::string text;
    EXPECT_TRUE(ReadTextFile(kContent + "/Manifest.json", text));
    return nlohmann::json::parse(text, nullptr, false);
}

// The data folder of Content/Game, built once for the suite.
class GameContentTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Clips read their sound through a running audio manager (on no
        // output), as in the player.
        AudioKit::SetDefaultOutput(AudioKit::OutputType::Memory, nullptr);
        s_Audio = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kRegisterNow));
        s_Audio->ResetToDefaults();
        SetManagerInContext(ManagerContext::kAudioManager, s_Audio);
        s_Audio->AwakeAfterLoad(kAwakePlain);
        s_Data.emplace();
        // In name order, as the build's glob hands them to kelto-databuild.
        std::set<std::filesystem::path> descriptions;
        for (const auto& entry : std::filesystem::directory_iterator(kContent))
        {
            if (entry.path().extension() == ".json" && entry.path().filename() != "Manifest.json")
                descriptions.insert(entry.path());
        }
        DataBuilder builder;
        std::string error;
        for (const std::filesystem::path& description : descriptions)
            ASSERT_TRUE(LoadJsonDescriptionFile(description.string(), builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(s_Data->Path())) << builder.GetError();
    }
    static void TearDownTestSuite()
    {
        GetInstanceIDMap()->ForEach([](int32_t instanceID, Object* object) {
            if (instanceID > 0 && object->IsPersistent())
                s_Data->DestroyLater(instanceID);
        });
        s_Data.reset();
        s_Audio->CloseAudio();
        SetManagerInContext(ManagerContext::kAudioManager, nullptr);
        DestroySingleObject(s_Audio);
        AudioKit::SetDefaultOutput(AudioKit::OutputType::AutoDetect, nullptr);
    }
    static ResourceManager& Resources()
    {
        ResourceManager* manager = nullptr;
        for (int32_t id = 1; id < 200 && !manager; ++id)
            manager = dynamic_cast<ResourceManager*>(PPtr<Object>(s_Data->InstanceIDOf("mainData", id)).Dereference());
        EXPECT_NE(manager, nullptr);
        return *manager;
    }
    template<class T>
    static T* Find(int32_t localID)
    {
        return dynamic_cast<T*>(PPtr<Object>(s_Data->InstanceIDOf("mainData", localID)).Dereference());
    }

    static std::optional<TestDataFolder> s_Data;
    static AudioManager* s_Audio;
};
std::optional<TestDataFolder> GameContentTest::s_Data;
AudioManager* GameContentTest::s_Audio = nullptr;
} // namespace

TEST_F(GameContentTest, EveryManifestResourceLoadsWithItsTypeAndNoOtherIsBuilt)
{
    const nlohmann::json manifest = ReadManifest();
    ASSERT_TRUE(manifest.is_object() && manifest["resources"].is_array());
    ResourceManager& resources = Resources();
    std::set<std::string> listed;
    for (const nlohmann::json& entry : manifest["resources"])
    {
        const std::string path = entry["path"].get<std::string>(), type = entry["type"].get<std::string>();
        SCOPED_TRACE(path);
        EXPECT_TRUE(listed.insert(ToLower(path)).second) << "listed twice";
        const int32_t classID = NameToClassID(type.c_str());
        ASSERT_GE(classID, 0) << type;
        Object* loaded = resources.Load(path, ClassIDAssetTypeQuery(classID));
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(IsDerivedFrom(loaded->GetClassID(), classID));
    }
    // A resource the manifest lacks is a name no source may spell.
    for (const auto& [path, asset] : resources.GetContainer())
        EXPECT_EQ(listed.count(path), 1u) << path << " is built but not in the manifest";
}

TEST_F(GameContentTest, ScenesTagsAndLayersAreTheManifests)
{
    const nlohmann::json manifest = ReadManifest();
    BuildSettings* build = nullptr;
    TagManager* tags = nullptr;
    for (int32_t id = 1; id < 20; ++id)
    {
        build = build ? build : Find<BuildSettings>(id);
        tags = tags ? tags : Find<TagManager>(id);
    }
    ASSERT_TRUE(build && tags);
    const std::vector<std::string> scenes = manifest["scenes"].get<std::vector<std::string>>();
    ASSERT_EQ(build->GetLevelCount(), int32_t(scenes.size()));
    for (size_t i = 0; i < scenes.size(); ++i)
        EXPECT_EQ(build->GetLevelName(int32_t(i)), scenes[i]);
    // Every variant but the base scene's; the fade panel spells the two names.
    const std::string suffix = manifest["tabletSuffix"].get<std::string>();
    EXPECT_EQ(suffix, Game::kTabletSceneSuffix);
    EXPECT_EQ(manifest["baseScene"].get<std::string>(), Game::kBaseSceneName);
    for (const std::string& scene : scenes)
    {
        if (scene == manifest["baseScene"].get<std::string>() ||
            (scene.size() > suffix.size() && scene.compare(scene.size() - suffix.size(), suffix.size(), suffix) == 0))
            continue;
        EXPECT_NE(std::find(scenes.begin(), scenes.end(), scene + suffix), scenes.end()) << scene;
    }
    for (const nlohmann::json& tag : manifest["tags"])
        EXPECT_EQ(TagToString(StringToTag(tag.get<std::string>())), tag.get<std::string>()) << tag;
    for (const auto& [layer, name] : manifest["layers"].items())
        EXPECT_EQ(LayerToString(std::stoi(layer)), name.get<std::string>());
}

namespace
{
std::set<std::string> ComponentNames(Kelto::GameObject& object)
{
    std::set<std::string> names;
    for (int32_t i = 0; i < object.GetComponentCount(); ++i)
        names.insert(object.GetComponentPtrAtIndex(i)->GetClassName());
    return names;
}
} // namespace

// Every model walks on a character controller and plays its clips on its
// root, the layout and the two companions beside them; the mesh and the hit
// collider are on the "Body" child the clips move. Kind D's models carry the
// ten-clip layout, the others sixteen clips.
TEST_F(GameContentTest, TheEnemyTemplateMakesSeventyNineAnimatedModelsWithTheirOwnValues)
{
    ResourceManager& resources = Resources();
    std::set<int32_t> models;
    for (int n = 0; n < 79; ++n)
    {
        char path[32];
        std::snprintf(path, sizeof(path), "Enemies/Enemy%02d", n);
        auto* model = dynamic_cast<Kelto::GameObject*>(resources.Load(path, ClassIDAssetTypeQuery(ClassID::GameObject)));
        ASSERT_NE(model, nullptr) << path;
        EXPECT_TRUE(models.insert(model->GetInstanceID()).second) << path;
        EXPECT_STREQ(model->GetName(), path + 8);
        // Transform, controller, animation, layout and the two companions.
        ASSERT_EQ(model->GetComponentCount(), 6) << path;
        EXPECT_EQ(model->GetComponentPtrAtIndex(1)->GetClassName(), "CharacterController") << path;
        auto* animation = dynamic_cast<Animation*>(model->GetComponentPtrAtIndex(2));
        ASSERT_NE(animation, nullptr) << path;
        EXPECT_EQ(animation->GetClips().size(), n >= 68 ? 10u : 16u) << path;
        // Every fifth is larger: the instance's scale wins over the default.
        EXPECT_EQ(model->GetTransform()->GetLocalScale().x, n % 5 == 4 ? 1.5f : 1.0f) << path;
        ASSERT_EQ(model->GetTransform()->GetChildCount(), 1) << path;
        Kelto::GameObject& body = *model->GetTransform()->GetChild(0)->GetGameObjectPtr();
        EXPECT_STREQ(body.GetName(), "Body") << path;
        // Its capsule is what shots hit (they pass through the movement
        // capsule); on the Target layer, which the Enemy layer's controllers
        // do not meet.
        EXPECT_EQ(ComponentNames(body),
                  (std::set<std::string>{"Transform", "MeshFilter", "MeshRenderer", "CapsuleCollider"}))
            << path;
        EXPECT_EQ(body.GetLayer(), 17u) << path;
    }
    EXPECT_EQ(models.size(), 79u);
}

TEST_F(GameContentTest, TheShotToneReadsBackItsFrames)
{
    auto* clip = dynamic_cast<AudioClip*>(Resources().Load("Sounds/Shot", ClassIDAssetTypeQuery(ClassID::AudioClip)));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetFrequency(), 44100);
    EXPECT_EQ(clip->GetChannelCount(), 1);
    EXPECT_EQ(clip->GetSampleCount(), 8820u) << "0.2 s at 44,100 Hz";
}

// The toolkit's font tables and its scalable font name manifest resources of
// their kind, the scalable font is named as the layout compares it, and the
// released virtual button is the manifest's.
TEST_F(GameContentTest, TheToolkitsFontsAndVirtualButtonAreTheManifests)
{
    const nlohmann::json manifest = ReadManifest();
    std::map<std::string, std::string> types;
    for (const nlohmann::json& entry : manifest["resources"])
        types[entry["path"].get<std::string>()] = entry["type"].get<std::string>();
    const auto& palette = Game::GuiPalette::Statics();
    for (int32_t table = 0; table < palette.fontTables->get_Length(); ++table)
        for (int32_t column = 0; column < Game::GuiPalette::ColumnCount; ++column)
        {
            SCOPED_TRACE(testing::Message() << "table " << table << " column " << column);
            EXPECT_EQ(types[palette.fontTables[table][Game::GuiPalette::FontRow][column]->ToUtf8()], "Font");
            EXPECT_EQ(types[palette.fontTables[table][Game::GuiPalette::MaterialRow][column]->ToUtf8()], "Material");
        }
    EXPECT_EQ(types["Fonts/Scalable"], "Font");
    Object* scalable = Resources().Load("Fonts/Scalable", ClassIDAssetTypeQuery(ClassID::Font));
    ASSERT_NE(scalable, nullptr);
    EXPECT_STREQ(scalable->GetName(), Game::GuiElementLayout::kScalableFontName);
    // The virtual button whose release the toolkit counts is the manifest's.
    EXPECT_EQ(manifest["virtualButton"].get<std::string>(), Game::GuiUtil::kReleaseButton);
    // So is the special weapon's, and the input settings have it.
    EXPECT_EQ(manifest["specialButton"].get<std::string>(), Game::PlayerController::kSpecialButtonName);
    std::string settings;
    ASSERT_TRUE(ReadTextFile(kContent + "/Settings.json", settings));
    EXPECT_NE(settings.find(std::string("\"m_Name\": \"") + Game::PlayerController::kSpecialButtonName + "\""),
              std::string::npos);
}

// Every enemy prefab name of the game's data tables loads a model from the
// prefab folder.
TEST_F(GameContentTest, TheEnemyPrefabNamesLoadTheirModels)
{
    const auto& names = Game::GameData::Statics().enemyPrefabNames;
    for (int32_t index = 0; index < names->Length(); ++index)
    {
        const std::string path = Game::GameData::kEnemyPrefabFolder + names[index]->ToUtf8();
        EXPECT_NE(dynamic_cast<Kelto::GameObject*>(Resources().Load(path, ClassIDAssetTypeQuery(ClassID::GameObject))),
                  nullptr)
            << path;
    }
}

// The panels' button textures are manifest textures named as the panels
// compare them (so a texture shown already is not loaded again), and the
// shader the transparency helper finds by name is in the build.
TEST_F(GameContentTest, ThePanelTexturesAndTheTransparentShaderAreInTheBuild)
{
    const nlohmann::json manifest = ReadManifest();
    std::map<std::string, std::string> types;
    for (const nlohmann::json& entry : manifest["resources"])
        types[entry["path"].get<std::string>()] = entry["type"].get<std::string>();
    for (Aotrun::Ref<Aotrun::Array<System::String>> names :
         {Game::ButtonPanel::Statics().buttonTextureNames, Game::ContextButtonPanel::Statics().buttonTextureNames})
        for (Aotrun::Ref<System::String> name : *names)
        {
            const std::string path = std::string(Game::PanelParts::kTextureFolder) + name->ToUtf8();
            SCOPED_TRACE(path);
            EXPECT_EQ(types[path], "Texture2D");
            Object* texture = Resources().Load(path, ClassIDAssetTypeQuery(ClassID::Texture2D));
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->GetName(), name->ToUtf8());
        }
    ScriptMapper* mapper = Find<ScriptMapper>(15);
    ASSERT_NE(mapper, nullptr);
    EXPECT_NE(mapper->FindShader(Game::GuiUtil::kTransparentShader), nullptr);
}

// Every resource name of the item records loads its kind from its folder:
// pictures as textures, effects as prefabs with a one-shot emitter, sounds
// as clips; only the armour's HUD pictures are empty.
TEST_F(GameContentTest, ThePlayersOwnPicturesLoad)
{
    const Game::GameData::StaticFields& s = Game::GameData::Statics();
    const std::string hud = Game::GameData::kHudPictureFolder;
    const std::string charge =
        hud + s.itemRecords[0][Game::PlayerController::kChargeWeaponItem][s.colHudImage]->ToUtf8();
    std::vector<std::string> paths = {hud + Game::GameState::kMirroredSidePicture + Game::GameState::kMirroredSuffix};
    for (int k = 1; k < 4; ++k)
        paths.push_back(charge + Game::PlayerController::kFrameSeparator + std::to_string(k));
    for (const char* path : Game::PlayerController::kMessagePictures)
        paths.push_back(path);
    for (const std::string& path : paths)
    {
        Object* loaded = Resources().Load(path, ClassIDAssetTypeQuery(ClassID::Texture2D));
        EXPECT_TRUE(loaded && loaded->GetClassID() == ClassID::Texture2D) << path;
    }
}

TEST_F(GameContentTest, TheItemRecordsNamesLoadTheirResources)
{
    const Game::GameData::StaticFields& s = Game::GameData::Statics();
    struct Kind
    {
        const char* folder;
        int32_t classID;
        std::vector<int32_t> columns;
    };
    const Kind kinds[] = {
        {Game::GameData::kItemPictureFolder, ClassID::Texture2D,
         {s.colDetailImage, s.colListImage, s.colRowImage, s.colSupplyImage}},
        {Game::GameData::kHudPictureFolder, ClassID::Texture2D, {s.colHudImage, s.colHudImageAlt}},
        {Game::GameData::kEffectPrefabFolder, ClassID::GameObject, {s.colEffect1Prefab, s.colEffect2Prefab}},
        {Game::GameData::kSoundFolder, ClassID::AudioClip, {s.colSound1, s.colSound2}},
    };
    std::set<std::string> effects;
    for (int32_t category = 0; category < s.itemRecords->Length(); ++category)
        for (int32_t item = 0; item < s.itemRecords[category]->Length(); ++item)
            for (const Kind& kind : kinds)
                for (int32_t column : kind.columns)
                {
                    const std::string name = s.itemRecords[category][item][column]->ToUtf8();
                    if (category == 3 && (column == s.colHudImage || column == s.colHudImageAlt))
                    {
                        EXPECT_EQ(name, "");
                        continue;
                    }
                    const std::string path = kind.folder + name;
                    Object* loaded = Resources().Load(path, ClassIDAssetTypeQuery(kind.classID));
                    EXPECT_TRUE(loaded && IsDerivedFrom(loaded->GetClassID(), kind.classID))
                        << path << " of category " << category << " item " << item;
                    if (kind.classID == ClassID::GameObject && loaded)
                        effects.insert(path);
                }
    EXPECT_EQ(effects.size(), 9u);
    for (const std::string& path : effects)
    {
        auto* effect = dynamic_cast<Kelto::GameObject*>(Resources().Load(path, ClassIDAssetTypeQuery(ClassID::GameObject)));
        ASSERT_NE(effect, nullptr);
        std::set<std::string> components;
        for (int32_t i = 0; i < effect->GetComponentCount(); ++i)
            components.insert(effect->GetComponentPtrAtIndex(i)->GetClassName());
        EXPECT_EQ(components, (std::set<std::string>{"Transform", "EllipsoidParticleEmitter", "ParticleAnimator",
                                                     "ParticleRenderer"}))
            << path;
    }
}

// The drop prefabs and the support prefab of the drop tables.
TEST_F(GameContentTest, TheDropPrefabNamesAndTheSupportPathLoadPrefabs)
{
    const Game::GameData::StaticFields& s = Game::GameData::Statics();
    std::set<int32_t> prefabs;
    for (int32_t kind = 0; kind < s.dropPrefabNames->Length(); ++kind)
    {
        const std::string path = Game::GameData::kDropPrefabFolder + s.dropPrefabNames[kind]->ToUtf8();
        auto* prefab = dynamic_cast<Kelto::GameObject*>(Resources().Load(path, ClassIDAssetTypeQuery(ClassID::GameObject)));
        ASSERT_NE(prefab, nullptr) << path;
        EXPECT_TRUE(prefabs.insert(prefab->GetInstanceID()).second) << path << " is another kind's";
    }
    EXPECT_NE(dynamic_cast<Kelto::GameObject*>(
                  Resources().Load(s.supportPrefabPath->ToUtf8(), ClassIDAssetTypeQuery(ClassID::GameObject))),
              nullptr);
}

// Every picture the mode and chapter tables name is a manifest texture and
// loads as one from the data folder.
TEST_F(GameContentTest, TheModeAndChapterPicturesLoadTheirTextures)
{
    const Game::GameData::StaticFields& s = Game::GameData::Statics();
    std::set<std::string> paths;
    for (const Aotrun::Ref<System::String>& path : *s.modeTitleImages)
        paths.insert(path->ToUtf8());
    for (int32_t mode = 0; mode < 3; ++mode)
        for (int32_t chapter = 0; chapter < s.chapterTitleImages[mode]->Length(); ++chapter)
        {
            paths.insert(s.chapterTitleImages[mode][chapter]->ToUtf8());
            for (const Aotrun::Ref<System::String>& path : *s.chapterDescriptionImages[mode][chapter])
                paths.insert(path->ToUtf8());
        }
    EXPECT_EQ(paths.size(), 26u);

    const nlohmann::json manifest = ReadManifest();
    std::map<std::string, std::string> types;
    for (const nlohmann::json& entry : manifest["resources"])
        types[entry["path"].get<std::string>()] = entry["type"].get<std::string>();
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(types[path], "Texture2D");
        EXPECT_NE(Resources().Load(path, ClassIDAssetTypeQuery(ClassID::Texture2D)), nullptr);
    }
}

// The select screen's card pictures, lock badges and unlock hints are
// manifest textures, and its stage button prefab has every part the screen
// looks for.
TEST_F(GameContentTest, TheSelectScreensPicturesAndStageButtonAreInTheBuild)
{
    Aotrun::Ref<Game::ItemScrollMenu> menu = Aotrun::New<Game::ItemScrollMenu>();
    std::set<std::string> names = {menu->lockBadgeImage->ToUtf8(), menu->lockBadgeImageMode1->ToUtf8()};
    for (int32_t mode = 0; mode < 3; ++mode)
        for (int32_t chapter = 0; chapter < menu->lockedCardImages[mode]->Length(); ++chapter)
        {
            names.insert(Game::ItemScrollMenu::Statics().unlockedCardImages[mode][chapter]->ToUtf8());
            names.insert(menu->lockedCardImages[mode][chapter]->ToUtf8());
            names.insert(menu->unlockHintImages[mode][chapter]->ToUtf8());
        }
    const nlohmann::json manifest = ReadManifest();
    std::map<std::string, std::string> types;
    for (const nlohmann::json& entry : manifest["resources"])
        types[entry["path"].get<std::string>()] = entry["type"].get<std::string>();
    for (const std::string& name : names)
    {
        const std::string path = Game::ItemScrollMenu::kCardPictureFolder + name;
        SCOPED_TRACE(path);
        EXPECT_EQ(types[path], "Texture2D");
        EXPECT_NE(Resources().Load(path, ClassIDAssetTypeQuery(ClassID::Texture2D)), nullptr);
    }

    EXPECT_EQ(types[Game::ItemScrollMenu::kStageButtonPrefab], "GameObject");
    auto* prefab = dynamic_cast<Kelto::GameObject*>(
        Resources().Load(Game::ItemScrollMenu::kStageButtonPrefab, ClassIDAssetTypeQuery(ClassID::GameObject)));
    ASSERT_NE(prefab, nullptr);
    std::set<std::string> parts;
    Transform* root = prefab->QueryComponent<Transform>();
    for (int32_t i = 0; i < root->GetChildCount(); ++i)
        parts.insert(root->GetChild(i)->GetGameObjectPtr()->GetName());
    EXPECT_EQ(parts, (std::set<std::string>{Game::ItemScrollMenu::kStageTouchName, Game::ItemScrollMenu::kStageLockName,
                                            Game::ItemScrollMenu::kStageStar1Name, Game::ItemScrollMenu::kStageStar2Name,
                                            Game::ItemScrollMenu::kStageStar3Name,
                                            Game::ItemScrollMenu::kStageNumberName}));
}

// The session's scenes and the host's tag are the manifest's; the network
// settings asset holds the values the code falls back on.
TEST_F(GameContentTest, TheSessionsScenesTagAndNetworkSettingsAreTheManifests)
{
    const nlohmann::json manifest = ReadManifest();
    const std::vector<std::string> scenes = manifest["scenes"].get<std::vector<std::string>>();
    for (const char* scene : {Game::kLoginSceneName, Game::kOnlineSceneName})
        EXPECT_NE(std::find(scenes.begin(), scenes.end(), scene), scenes.end()) << scene;
    const std::vector<std::string> tags = manifest["tags"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(tags.begin(), tags.end(), Game::SessionHost::kHostTag), tags.end());

    auto* asset = dynamic_cast<TextAsset*>(Resources().Load("Settings/network", ClassIDAssetTypeQuery(ClassID::TextAsset)));
    ASSERT_NE(asset, nullptr);
    const nlohmann::json settings = nlohmann::json::parse(asset->GetScriptText());
    EXPECT_EQ(settings["gatewayPort"], Game::LinkChain::DefaultGatewayPort);
    EXPECT_EQ(settings["gatewayHost"], Game::LinkChain::kDefaultHost);
    EXPECT_EQ(settings["key"], Game::LinkChain::kDefaultKey);
    EXPECT_EQ(settings["replyTimeout"], Game::LinkChain::DefaultReplyTimeout);
    EXPECT_EQ(settings["connectTimeout"], Game::NetClient::DefaultConnectTimeout);
    EXPECT_EQ(settings["allowedHosts"], "");
    EXPECT_EQ(settings["logName"], "");
}

// The layers the target scripts test are the manifest's; the mode-B target
// (a cluster holding three crates, each a target), the mode-C target and its two-shard
// explosion load as prefabs. The mode-C target's one body is what both a
// shot and the catch zone meet: it lies on the layer where the shot's
// processing calls its hit hook, which is the layer the catch zone counts;
// the explosion's shards lie off it (the catch zone only removes them).
TEST_F(GameContentTest, TheTargetLayersAndPrefabsAreTheManifests)
{
    const nlohmann::json manifest = ReadManifest();
    std::set<std::string> layers;
    for (const auto& [layer, name] : manifest["layers"].items())
        layers.insert(name.get<std::string>());
    EXPECT_TRUE(layers.count(Game::TargetTexts::kTargetLayer));
    EXPECT_TRUE(layers.count(Game::TargetTexts::kExcludedLayer));
    const struct
    {
        const char* path;
        int32_t children;
    } prefabs[] = {{"Targets/KnockDown", 3}, {"Targets/Flying", 0}, {"Targets/FlyingBurst", 2}};
    for (const auto& expected : prefabs)
    {
        SCOPED_TRACE(expected.path);
        auto* prefab =
            dynamic_cast<Kelto::GameObject*>(Resources().Load(expected.path, ClassIDAssetTypeQuery(ClassID::GameObject)));
        ASSERT_NE(prefab, nullptr);
        EXPECT_EQ(prefab->GetTransform()->GetChildCount(), expected.children);
    }
    auto* target = dynamic_cast<Kelto::GameObject*>(Resources().Load("Targets/Flying", ClassIDAssetTypeQuery(ClassID::GameObject)));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetTransform()->GetChildCount(), 0);
    EXPECT_EQ(static_cast<int32_t>(target->GetLayer()), StringToLayer(Game::TargetTexts::kTargetLayer));
    EXPECT_EQ(static_cast<int32_t>(target->GetLayer()), StringToLayer(Game::HitsLiterals::ReactiveLayer()->ToUtf8()));
    auto* burst =
        dynamic_cast<Kelto::GameObject*>(Resources().Load("Targets/FlyingBurst", ClassIDAssetTypeQuery(ClassID::GameObject)));
    ASSERT_NE(burst, nullptr);
    for (int i = 0; i < burst->GetTransform()->GetChildCount(); ++i)
        EXPECT_NE(static_cast<int32_t>(burst->GetTransform()->GetChild(i)->GetGameObjectPtr()->GetLayer()),
                  StringToLayer(Game::TargetTexts::kTargetLayer));
}

// Every battle scene (phone and tablet) holds the upgrade panel with its
// three entries, each with the element the key highlight blinks; the stage
// screen's tag the panel looks for is the manifest's.
TEST_F(GameContentTest, TheBattleScenesHoldTheUpgradePanel)
{
    const std::vector<std::string> tags = ReadManifest()["tags"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(tags.begin(), tags.end(), Game::GameGlobals::kStageScreenTag), tags.end());
    // Chapters 1-8 and B1-B2 with their tablet variants.
    for (int level = 2; level <= 21; ++level)
    {
        const std::string file = "level" + std::to_string(level);
        SCOPED_TRACE(file);
        auto* panel = dynamic_cast<Kelto::GameObject*>(PPtr<Object>(s_Data->InstanceIDOf(file, 16907)).Dereference());
        ASSERT_NE(panel, nullptr);
        EXPECT_STREQ(panel->GetName(), "Upgrade Panel");
        Transform* root = panel->QueryComponent<Transform>();
        ASSERT_EQ(root->GetChildCount(), 1);
        Transform* panelRoot = root->GetChild(0);
        EXPECT_FALSE(panelRoot->GetGameObjectPtr()->IsActive()) << "hidden until the stage screen opens it";
        int entries = 0;
        for (int32_t i = 0; i < panelRoot->GetChildCount(); ++i)
        {
            Transform* entry = panelRoot->GetChild(i);
            if (std::string(entry->GetGameObjectPtr()->GetName()).rfind("Upgrade Entry", 0) != 0)
                continue;
            ++entries;
            int highlights = 0;
            for (int32_t k = 0; k < entry->GetChildCount(); ++k)
                highlights += std::string(entry->GetChild(k)->GetGameObjectPtr()->GetName()) ==
                              Game::GameGlobals::kHighlightName;
            EXPECT_EQ(highlights, 1) << entry->GetGameObjectPtr()->GetName();
        }
        EXPECT_EQ(entries, 3);
    }
}

// The shop list's four mark textures are manifest textures in the item
// pictures' folder, and its row template carries the icon and the mark, each
// with a GUI texture and a layout component the list zooms through.
TEST_F(GameContentTest, TheShopListsMarksAndRowTemplateAreInTheBuild)
{
    const nlohmann::json manifest = ReadManifest();
    std::map<std::string, std::string> types;
    for (const nlohmann::json& entry : manifest["resources"])
        types[entry["path"].get<std::string>()] = entry["type"].get<std::string>();
    Aotrun::Ref<Game::ShopListMenu> list = Aotrun::New<Game::ShopListMenu>();
    for (int32_t i = 0; i < 4; ++i)
    {
        const std::string path = Game::GameData::kItemPictureFolder + list->markNames[i]->ToUtf8();
        SCOPED_TRACE(path);
        EXPECT_EQ(types[path], "Texture2D");
        EXPECT_NE(Resources().Load(path, ClassIDAssetTypeQuery(ClassID::Texture2D)), nullptr);
    }
    EXPECT_EQ(types["Menus/ShopRow"], "GameObject");
    auto* row = dynamic_cast<Kelto::GameObject*>(Resources().Load("Menus/ShopRow", ClassIDAssetTypeQuery(ClassID::GameObject)));
    ASSERT_NE(row, nullptr);
    std::set<std::string> parts;
    Transform* root = row->QueryComponent<Transform>();
    for (int32_t i = 0; i < root->GetChildCount(); ++i)
    {
        Kelto::GameObject* part = root->GetChild(i)->GetGameObjectPtr();
        std::set<std::string> components;
        for (int32_t k = 0; k < part->GetComponentCount(); ++k)
            components.insert(part->GetComponentPtrAtIndex(k)->GetClassName());
        EXPECT_TRUE(components.count("GUITexture")) << part->GetName();
        EXPECT_EQ(components.size(), 3u) << part->GetName() << ": transform, texture and layout";
        parts.insert(part->GetName());
    }
    EXPECT_TRUE(parts.count(Game::ShopListMenu::kIconChild));
    EXPECT_TRUE(parts.count(Game::ShopListMenu::kMarkChild));
}

// The surface tags and hit layers the impact effects spell are the
// manifest's; the projectiles the equipped weapons swap in are bodies with
// a collider, and the flying attack object is a child with its two flights.
TEST_F(GameContentTest, TheImpactTagsLayersProjectilesAndFlyingAttackAreTheManifests)
{
    const nlohmann::json manifest = ReadManifest();
    const std::vector<std::string> tags = manifest["tags"].get<std::vector<std::string>>();
    for (int32_t n = 1; n <= 9; ++n)
        EXPECT_NE(std::find(tags.begin(), tags.end(), Game::HitsLiterals::kSurfaceTags[n]), tags.end()) << n;
    std::set<std::string> layers;
    for (const auto& [layer, name] : manifest["layers"].items())
        layers.insert(name.get<std::string>());
    for (const char* layer : {Game::HitsLiterals::kShotThroughLayer, Game::HitsLiterals::kSolidLayer,
                              Game::HitsLiterals::kCoverLayer, Game::HitsLiterals::kSplashLayer})
        EXPECT_TRUE(layers.count(layer)) << layer;
    for (const char* name : {Game::HitsLiterals::kLobbedProjectileA, Game::HitsLiterals::kLobbedProjectileB,
                             Game::HitsLiterals::kDirectProjectile})
    {
        const std::string path = std::string(Game::HitsLiterals::kProjectileFolder) + name;
        auto* prefab = dynamic_cast<Kelto::GameObject*>(Resources().Load(path, ClassIDAssetTypeQuery(ClassID::GameObject)));
        ASSERT_NE(prefab, nullptr) << path;
        const std::set<std::string> components = ComponentNames(*prefab);
        EXPECT_TRUE(components.count("Rigidbody") && components.count("SphereCollider")) << path;
    }
    auto* flyer = dynamic_cast<Kelto::GameObject*>(
        Resources().Load("Enemies/Attacks/Flying Attack", ClassIDAssetTypeQuery(ClassID::GameObject)));
    ASSERT_NE(flyer, nullptr);
    Transform* root = flyer->QueryComponent<Transform>();
    ASSERT_EQ(root->GetChildCount(), 1);
    Kelto::GameObject& dart = *root->GetChild(0)->GetGameObjectPtr();
    Animation* animation = dart.QueryComponent<Animation>();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetClips().size(), 2u);
}

// The battle's floating-label templates, banners and support object carry
// the components their scripts expect (by class ID), and the label
// pictures of the picture languages load.
TEST_F(GameContentTest, TheBattleLabelsBannersAndSupportAreBuiltWithTheirComponents)
{
    const struct
    {
        const char* path;
        std::vector<int32_t> components;
        bool active;
    } kPrefabs[] = {
        {"Battle/Labels/MoneyLabel", {4, 23, 102, 114}, false},
        {"Battle/Labels/TextLabel", {4, 23, 102, 114}, false},
        {"Battle/Labels/ImageLabel", {4, 33, 23, 114}, false},
        {"Battle/Labels/CoinEffect", {4, 33, 23, 114}, false},
        {"Battle/Banners/Banner0", {4, 131, 114}, true},
        {"Battle/Banners/Banner4", {4, 131, 114}, true},
        {"Prefabs/Support", {4, 33, 23, 54, 114}, true},
        // A drop is never activated after its clone is made.
        {"Drops/Drop0", {4, 33, 23, 135}, true},
        {"Drops/Drop8", {4, 33, 23, 135}, true},
    };
    for (const auto& expected : kPrefabs)
    {
        SCOPED_TRACE(expected.path);
        auto* prefab =
            dynamic_cast<Kelto::GameObject*>(Resources().Load(expected.path, ClassIDAssetTypeQuery(ClassID::GameObject)));
        ASSERT_NE(prefab, nullptr);
        std::vector<int32_t> components;
        for (int32_t i = 0; i < prefab->GetComponentCount(); ++i)
            components.push_back(prefab->GetComponentClassIDAtIndex(i));
        EXPECT_EQ(components, expected.components);
        EXPECT_EQ(prefab->IsActive(), expected.active);
    }
    for (const char* path : {"Labels/SpecialKill", "Labels/EnemyEffect", "Labels/SlowMotion"})
        EXPECT_NE(Resources().Load(path, ClassIDAssetTypeQuery(ClassID::Texture2D)), nullptr) << path;
}

// The path templates of the three marker groups: an Animation whose default
// clip is the riders' path clip, moving the child "Path" from the template's
// origin to its end and turning the tagged anchor under it; and the three
// path kinds' models: the sixteen-clip layout with their companions.
TEST_F(GameContentTest, ThePathTemplatesMoveATaggedAnchorAndTheKindModelsCarryTheirCompanions)
{
    const std::vector<std::string> tags = ReadManifest()["tags"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(tags.begin(), tags.end(), Game::EnemyLiterals::kMarkerTag), tags.end());
    for (const char* name : {"EntryLeft", "EntryRight", "MoveLeft", "MoveRight", "ExitLeft", "ExitRight"})
    {
        const std::string path = std::string("Enemies/Paths/") + name;
        SCOPED_TRACE(path);
        auto* prefab = dynamic_cast<Kelto::GameObject*>(Resources().Load(path, ClassIDAssetTypeQuery(ClassID::GameObject)));
        ASSERT_NE(prefab, nullptr);
        EXPECT_EQ(ComponentNames(*prefab), (std::set<std::string>{"Transform", "Animation", "ScriptBehaviour"}));
        Animation* animation = prefab->QueryComponent<Animation>();
        ASSERT_NE(animation->GetClip(), nullptr);
        AnimationClip& clip = *animation->GetClip();
        EXPECT_STREQ(clip.GetName(), Game::EnemyLiterals::kPathClipName);
        EXPECT_GT(clip.GetLength(), 1.0f);
        ASSERT_EQ(clip.GetPositionCurves().size(), 1u);
        const auto& moved = clip.GetPositionCurves().front();
        EXPECT_EQ(moved.path, "Path");
        const Vector3f start = moved.curve.GetKey(0).value;
        EXPECT_EQ(start, Vector3f(0, 0, 0)) << "the anchor starts where the rider stands";
        ASSERT_EQ(clip.GetRotationCurves().size(), 1u);
        EXPECT_EQ(clip.GetRotationCurves().front().path, "Path/Anchor");
        Transform* root = prefab->QueryComponent<Transform>();
        ASSERT_EQ(root->GetChildCount(), 1);
        Transform* moving = root->GetChild(0);
        EXPECT_STREQ(moving->GetGameObjectPtr()->GetName(), "Path");
        ASSERT_EQ(moving->GetChildCount(), 1);
        Kelto::GameObject& anchor = *moving->GetChild(0)->GetGameObjectPtr();
        EXPECT_STREQ(anchor.GetName(), "Anchor");
        EXPECT_EQ(TagToString(anchor.GetTag()), Game::EnemyLiterals::kMarkerTag);
    }
    for (const char* name : {"PathRider", "Riser", "Advancer"})
    {
        const std::string path = std::string("Enemies/Kinds/") + name;
        SCOPED_TRACE(path);
        auto* prefab = dynamic_cast<Kelto::GameObject*>(Resources().Load(path, ClassIDAssetTypeQuery(ClassID::GameObject)));
        ASSERT_NE(prefab, nullptr);
        EXPECT_EQ(ComponentNames(*prefab),
                  (std::set<std::string>{"Transform", "CharacterController", "Animation", "ScriptBehaviour"}));
        EXPECT_EQ(prefab->GetComponentCount(), 6) << "the layout, the weapon and the health";
        EXPECT_EQ(prefab->QueryComponent<Animation>()->GetClips().size(), 16u);
        EXPECT_EQ(TagToString(prefab->GetTag()), "Enemy");
    }
}

// The frame-timer scene (a development scene, in the build list) holds the
// component and the container object it parents its clones under.
TEST_F(GameContentTest, TheFrameTimerSceneHoldsItsContainer)
{
    const nlohmann::json manifest = ReadManifest();
    const std::vector<std::string> scenes = manifest["scenes"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), "FrameTimer"), scenes.end());
    std::string text;
    ASSERT_TRUE(ReadTextFile(kContent + "/ScenesDeveloper.json", text));
    const nlohmann::json description = nlohmann::json::parse(text, nullptr, false);
    bool container = false, timer = false;
    for (const nlohmann::json& file : description["fileTemplates"])
    {
        if (file["instances"][0]["name"] != "FrameTimer")
            continue;
        for (const nlohmann::json& object : file["files"][0]["objects"])
        {
            container = container || (object.contains("fields") && object["fields"].value("m_Name", "") ==
                                                                       Game::FrameTimerButton::kContainerName);
            timer = timer || object.value("script", "") == "Game.FrameTimerButton";
        }
    }
    EXPECT_TRUE(container);
    EXPECT_TRUE(timer);
}

// Every texture the shop's item panel loads by name: the action button's
// two and the eight row labels.
TEST_F(GameContentTest, TheItemPanelsTexturesAreInTheBuild)
{
    using Game::ItemListMenu;
    const nlohmann::json manifest = ReadManifest();
    std::set<std::string> textures;
    for (const nlohmann::json& entry : manifest["resources"])
        if (entry["type"] == "Texture2D")
            textures.insert(entry["path"].get<std::string>());
    const char* const names[] = {ItemListMenu::kBuyTexture,           ItemListMenu::kEquipTexture,
                                 ItemListMenu::kLabelTextures[0],     ItemListMenu::kLabelTextures[1],
                                 ItemListMenu::kLabelTextures[2],     ItemListMenu::kArmourLabelTextures[0],
                                 ItemListMenu::kArmourLabelTextures[1], ItemListMenu::kArmourLabelTextures[2],
                                 ItemListMenu::kFourthLabel,          ItemListMenu::kExplosivesFourthLabel};
    for (const char* name : names)
    {
        const std::string path = std::string(Game::GameData::kItemPictureFolder) + name;
        SCOPED_TRACE(path);
        EXPECT_TRUE(textures.count(path));
        EXPECT_NE(Resources().Load(path, ClassIDAssetTypeQuery(ClassID::Texture2D)), nullptr);
    }
}

// The pre-battle shop scene, in both layouts: the three panels carry the
// names the controller looks them up by, hiding the detail panel reaches
// its buy button and title elements (direct children), the controller's
// object holds its sound player with the six menu sounds and the video
// offer, and the detail panel's title pictures are manifest textures.
TEST_F(GameContentTest, ThePreBattleShopSceneLinksItsPanelsAndTheirElements)
{
    std::string text;
    ASSERT_TRUE(ReadTextFile(kContent + "/Shop.json", text));
    const nlohmann::json description = nlohmann::json::parse(text, nullptr, false);
    const nlohmann::json* scene = nullptr;
    for (const nlohmann::json& file : description["fileTemplates"])
        scene = file["instances"][0]["name"] == Game::kPreBattleSceneName ? &file : scene;
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ((*scene)["instances"][1]["name"], std::string(Game::kPreBattleSceneName) + "_Tablet");
    std::map<int64_t, nlohmann::json> objects;
    for (const nlohmann::json& object : (*scene)["files"][0]["objects"])
        objects[object["id"].get<int64_t>()] = object;
    auto ScriptOf = [&](const char* name) {
        for (const auto& [id, object] : objects)
            if (object.value("script", "") == name)
                return object["fields"];
        ADD_FAILURE() << "no " << name;
        return nlohmann::json::object();
    };
    auto NameOf = [&](const nlohmann::json& ref) { return objects[ref["id"].get<int64_t>()]["fields"]["m_Name"]; };
    auto TransformOf = [&](const nlohmann::json& component) {
        const nlohmann::json& owner = objects[component["id"].get<int64_t>()]["fields"]["m_GameObject"];
        return objects[owner["id"].get<int64_t>()]["fields"]["m_Component"][0][1]["id"].get<int64_t>();
    };
    auto FatherOf = [&](const nlohmann::json& component) {
        const nlohmann::json& transform = objects[TransformOf(component)]["fields"];
        return transform.contains("m_Father") ? transform["m_Father"]["id"].get<int64_t>() : int64_t(0);
    };

    const nlohmann::json screen = ScriptOf("Game.AdEventMenu");
    const nlohmann::json detail = ScriptOf("Game.ShopDetailPanel");
    EXPECT_EQ(NameOf(objects[screen["shopList"]["id"].get<int64_t>()]["fields"]["m_GameObject"]),
              Game::AdEventMenu::kShopListObject);
    EXPECT_EQ(NameOf(objects[screen["itemList"]["id"].get<int64_t>()]["fields"]["m_GameObject"]),
              Game::AdEventMenu::kItemListObject);
    EXPECT_EQ(NameOf(objects[screen["detailPanel"]["id"].get<int64_t>()]["fields"]["m_GameObject"]),
              Game::AdEventMenu::kDetailPanelObject);
    EXPECT_EQ(screen["backSceneName"], "ChapterSelect");
    const int64_t panel = TransformOf(screen["detailPanel"]);
    for (const char* element : {"icon", "titleText", "descriptionText", "maximumText", "levelText", "priceText",
                                "buyButtonTexture", "titleImage"})
        EXPECT_EQ(FatherOf(detail[element]), panel) << element;
    EXPECT_EQ(objects[detail["controllingMenu"]["id"].get<int64_t>()].value("script", ""), "Game.AdEventMenu");
    EXPECT_EQ(ScriptOf("Game.SoundPlayer")["clips"].size(), 6u) << "menu sounds 0-5";
    EXPECT_EQ(ScriptOf("Game.ItemListMenu")["tabTextures"].size(), 4u);

    const nlohmann::json manifest = ReadManifest();
    std::map<std::string, std::string> types;
    for (const nlohmann::json& entry : manifest["resources"])
        types[entry["path"].get<std::string>()] = entry["type"].get<std::string>();
    Aotrun::Ref<Game::ShopDetailPanel> probe = Aotrun::New<Game::ShopDetailPanel>();
    for (int32_t i = 0; i < 4; ++i)
    {
        const std::string path = probe->titleImageNames[i]->ToUtf8();
        SCOPED_TRACE(path);
        EXPECT_EQ(types[path], "Texture2D");
        EXPECT_NE(Resources().Load(path, ClassIDAssetTypeQuery(ClassID::Texture2D)), nullptr);
    }
}

// The chapter scenes serve modes 0 and 1: their mode switch lists every
// active root object the content gives each chapter scene as the main
// mode's, and the second mode's battle as one inactive root of mode 1. A
// root added to a chapter scene without running
// scripts/content/wave_battles.py again would show in the second mode.
TEST_F(GameContentTest, TheChapterScenesModeSwitchListsEveryRootOfEachMode)
{
    struct Scene
    {
        std::set<int64_t> activeRoots, inactiveRoots;
        const nlohmann::json* switchFields = nullptr;
        const nlohmann::json* instance = nullptr;
    };
    std::map<std::string, Scene> scenes;
    for (int level = 2; level <= 17; ++level)
        scenes["level" + std::to_string(level)];
    std::vector<nlohmann::json> descriptions;
    for (const auto& entry : std::filesystem::directory_iterator(kContent))
    {
        std::string text;
        if (entry.path().extension() == ".json" && entry.path().filename() != "Manifest.json" &&
            ReadTextFile(entry.path().string(), text))
            descriptions.push_back(nlohmann::json::parse(text, nullptr, false));
    }
    auto Take = [&](const std::string& file, const nlohmann::json& objects, const nlohmann::json* instance) {
        Scene& scene = scenes[file];
        std::map<int64_t, bool> active;
        for (const nlohmann::json& object : objects)
        {
            if (object.value("class", "") == "GameObject")
                active[object["id"].get<int64_t>()] = object["fields"].value("m_IsActive", true);
            if (object.value("script", "") == "Game.BattleModeSwitch")
            {
                EXPECT_EQ(scene.switchFields, nullptr) << file << ": one switch";
                scene.switchFields = &object["fields"];
                scene.instance = instance;
            }
        }
        for (const nlohmann::json& object : objects)
            if (object.value("class", "") == "Transform" && !object["fields"].contains("m_Father"))
            {
                const int64_t owner = object["fields"]["m_GameObject"]["id"].get<int64_t>();
                (active[owner] ? scene.activeRoots : scene.inactiveRoots).insert(owner);
            }
    };
    // Lists taken in place: the switch's fields are kept by address.
    const nlohmann::json none = nlohmann::json::array();
    auto List = [&](const nlohmann::json& description, const char* key) -> const nlohmann::json& {
        return description.contains(key) ? description[key] : none;
    };
    for (const nlohmann::json& description : descriptions)
    {
        if (!description.is_object())
            continue;
        for (const nlohmann::json& file : List(description, "files"))
            if (scenes.count(file.value("name", "")))
                Take(file["name"], file["objects"], nullptr);
        for (const nlohmann::json& made : List(description, "fileTemplates"))
            for (const nlohmann::json& instance : made["instances"])
                if (scenes.count(instance.value("file", "")))
                    for (const nlohmann::json& file : made["files"])
                        Take(instance["file"], file["objects"], &instance);
    }
    for (const auto& [file, scene] : scenes)
    {
        SCOPED_TRACE(file);
        ASSERT_NE(scene.switchFields, nullptr);
        // The template's placeholders are the instance's lists.
        EXPECT_EQ((*scene.switchFields)["modeObjects"], "${modeObjects}");
        const nlohmann::json& objects = (*scene.instance)["modeObjects"];
        const nlohmann::json& modes = (*scene.instance)["objectModes"];
        ASSERT_EQ(objects.size(), modes.size());
        std::set<int64_t> mainMode, secondMode;
        for (size_t i = 0; i < objects.size(); ++i)
            (modes[i] == 0 ? mainMode : secondMode).insert(objects[i]["id"].get<int64_t>());
        const int64_t switchObject = (*scene.switchFields)["m_GameObject"]["id"].get<int64_t>();
        std::set<int64_t> unlisted = scene.activeRoots;
        unlisted.erase(switchObject);
        EXPECT_EQ(mainMode, unlisted) << "the main mode's roots";
        ASSERT_EQ(secondMode.size(), 1u);
        EXPECT_EQ(scene.inactiveRoots.count(*secondMode.begin()), 1u) << "the second mode's root waits inactive";
    }
}
