// The text and screen GUI components written by the data builder, loaded
// back through the persistent manager and written again byte for byte.
#include "Runtime/Text/Tests/TextComponentTestFixture.h"

#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUILayer.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"
#include "Runtime/Text/TextMesh.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"

#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Serialization/Tests/TestDataFolder.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"

#include <vector>

namespace
{
// Gives each object the id of its position plus one and returns the file's bytes. The same order
// therefore gives the same ids, which the byte comparison of the round trip relies on. The checks
// here are EXPECT because gtest's ASSERT macros need a function returning void.
std::vector<uint8_t> BuildLevel(const std::vector<Object*>& objects)
{
    DataBuilder builder;
    builder.AddFile("level0");
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(builder.AddObject("level0", *objects[i], int32_t(i + 1)), int32_t(i + 1)) << builder.GetError();
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(builder.BuildFile("level0", bytes)) << builder.GetError();
    return bytes;
}

// Adds the object and then its components in their stored order. It walks the component list
// instead of the names passed at creation, so a component that came along by itself is written
// too.
void AppendGameObject(std::vector<Object*>& objects, Kelto::GameObject& gameObject)
{
    objects.push_back(&gameObject);
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        objects.push_back(gameObject.GetComponentPtrAtIndex(i));
}

// Builds the level in memory, writes the same objects to disk, loads them by id, checks chosen
// values and references, and builds the loaded objects again. The getters point at the broken
// field; the final byte comparison covers what they leave out.
TEST_F(TextComponentTest, ComponentsRoundTripThroughTheBuilder)
{
    Font* font = NewLayoutTestFont();
    Texture2D* texture = NewTexture2DFromCode(AwakeMode(4), kMemBaseObject);
    texture->InitStorage(8, 4, kTexFormatRGBA32, 0, 1, 0);

    Kelto::GameObject* textObject = Kelto::CreateGameObject("text", {"Transform", "TextMesh"});
    TextMesh* textMesh = textObject->QueryComponent<TextMesh>();
    // Offset, character size, line spacing, tab size, font size and style are not read back by a
    // getter below. A loss of one of them shows up in the last comparison of the bytes.
    textMesh->SetFont(PPtr<Font>(font));
    textMesh->SetText("Hi there");
    textMesh->SetOffsetZ(0.25f);
    textMesh->SetCharacterSize(1.5f);
    textMesh->SetLineSpacing(1.25f);
    textMesh->SetAnchor(7);
    textMesh->SetAlignment(2);
    textMesh->SetTabSize(3);
    textMesh->SetFontSize(13);
    textMesh->SetFontStyle(2);
    textMesh->SetColor(Color32(1, 2, 3, 4));
    textMesh->SetRichText(false);

    Kelto::GameObject* labelObject = Kelto::CreateGameObject("label", {"Transform", "GUIText"});
    GUIText* label = labelObject->QueryComponent<GUIText>();
    label->SetFont(font);
    label->SetText("Score 123");
    label->SetAnchor(5);
    label->SetAlignment(1);
    label->SetPixelOffset(Vector2f(3, -7));
    label->SetLineSpacing(0.75f);
    label->SetTabSize(6);
    label->SetFontSize(21);
    label->SetFontStyle(1);
    label->SetColor(Color32(9, 8, 7, 6));
    label->SetPixelCorrect(false);

    Kelto::GameObject* boxObject = Kelto::CreateGameObject("box", {"Transform", "GUITexture"});
    GUITexture* box = boxObject->QueryComponent<GUITexture>();
    box->SetTexture(texture);
    box->SetColor(ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f));
    box->SetPixelInset(Rectf(-3, -5, 17, 19));
    // Four different widths, so that a swapped pair would show. The third is the top border, which
    // is read back as 3.
    box->SetBorders(1, 2, 3, 4);
    box->SetEnabled(false);

    Kelto::GameObject* cameraObject = Kelto::CreateGameObject("camera", {"Transform", "Camera", "GUILayer"});

    // Font and texture come first and take ids 1 and 2; the game objects and their components
    // follow from 3.
    std::vector<Object*> objects = {font, texture};
    for (Kelto::GameObject* gameObject : {textObject, labelObject, boxObject, cameraObject})
        AppendGameObject(objects, *gameObject);
    const std::vector<uint8_t> first = BuildLevel(objects);

    TestDataFolder folder;
    {
        // Repeats the order and ids of BuildLevel, whose checks have already covered these
        // AddObject calls, and this time writes the file into the folder for loading.
        DataBuilder builder;
        builder.AddFile("level0");
        for (size_t i = 0; i < objects.size(); ++i)
            builder.AddObject("level0", *objects[i], int32_t(i + 1));
        ASSERT_TRUE(builder.WriteFiles(folder.Path())) << builder.GetError();
    }
    std::vector<Object*> loaded;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        // The load order mirrors the list of originals, so index i means the same object in both.
        loaded.push_back(folder.Load<Object>("level0", int32_t(i + 1)));
        ASSERT_NE(loaded.back(), nullptr) << i;
        // The casts further down are static and rely on the classes being equal here.
        EXPECT_EQ(loaded.back()->GetClassID(), objects[i]->GetClassID()) << i;
    }
    // Maps an original to its loaded counterpart through their common index. The original must be
    // in the list, otherwise the index would lie one past the end of the loaded objects.
    const auto find = [&](Object* original) { return loaded[size_t(std::find(objects.begin(), objects.end(), original) - objects.begin())]; };

    auto* loadedText = static_cast<TextMesh*>(find(textMesh));
    EXPECT_EQ(loadedText->GetText(), "Hi there");
    // Compares with the loaded font's instance id, not the original's: the stored reference has to
    // resolve to the object that came from the file.
    EXPECT_EQ(loadedText->GetFontReference().GetInstanceID(), find(font)->GetInstanceID());
    EXPECT_EQ(loadedText->GetAnchor(), 7);
    EXPECT_EQ(loadedText->GetAlignment(), 2);
    EXPECT_EQ(loadedText->GetColor(), Color32(1, 2, 3, 4));
    EXPECT_FALSE(loadedText->GetRichText());
    auto* loadedLabel = static_cast<GUIText*>(find(label));
    EXPECT_EQ(loadedLabel->GetText(), "Score 123");
    EXPECT_EQ(loadedLabel->GetPixelOffset().y, -7);
    EXPECT_FALSE(loadedLabel->GetPixelCorrect());
    auto* loadedBox = static_cast<GUITexture*>(find(box));
    EXPECT_EQ(loadedBox->GetTexture(), find(texture));
    EXPECT_EQ(loadedBox->GetPixelInset(), Rectf(-3, -5, 17, 19));
    EXPECT_EQ(loadedBox->GetTopBorder(), 3);
    EXPECT_FALSE(loadedBox->GetEnabled());
    // Reaches the layer through the loaded game object, which also proves that its component list
    // was restored.
    EXPECT_NE(static_cast<Kelto::GameObject*>(find(cameraObject))->QueryComponent<GUILayer>(), nullptr);

    // The loaded objects have the same order and so get the same ids. A field that is lost,
    // altered or given another default on loading changes the bytes.
    EXPECT_EQ(BuildLevel(loaded), first);
}
// Type names, versions and meta flags of the stored fields that readers of the
// files see (children inherit their parent's flags).
TEST_F(TextComponentTest, StoredFieldsCarryTheirTypesAndFlags)
{
    // The two colour layouts differ: TextMesh and GUIText store version 2 with one packed integer
    // named rgba, GUITexture stores version 1 with separate float channels.
    const struct
    {
        const char* component;
        const char* path;
        const char* type;
        int version;
        // Compared as a whole, so an extra bit fails as well as a missing one. For the GUITexture
        // colour 0x800 appears on the parent and on its channel a, while 0x200000 is on the parent
        // alone.
        uint32_t metaFlag;
    } kNodes[] = {
        {"TextMesh", "m_Text", "string", 1, 0x8000},
        {"TextMesh", "m_Anchor", "SInt16", 1, 0},
        {"TextMesh", "m_Color", "ColorRGBA", 2, 0},
        {"TextMesh", "m_Color.rgba", "unsigned int", 1, 0},
        {"GUIText", "m_Text", "string", 1, 0x8800},
        {"GUIText", "m_PixelOffset", "Vector2f", 1, 0x200000},
        {"GUIText", "m_Font.m_PathID", "int", 1, 1},
        {"GUIText", "m_Material", "PPtr<Material>", 1, 0},
        {"GUIText", "m_Color", "ColorRGBA", 2, 0},
        {"GUIText", "m_Color.rgba", "unsigned int", 1, 1},
        {"GUITexture", "m_Texture.m_FileID", "int", 1, 0x801},
        {"GUITexture", "m_Color", "ColorRGBA", 1, 0x200800},
        {"GUITexture", "m_Color.a", "float", 1, 0x801},
        {"GUITexture", "m_PixelInset", "Rectf", 2, 0},
        {"GUITexture", "m_BottomBorder", "int", 1, 0},
    };
    for (const auto& expected : kNodes)
    {
        SCOPED_TRACE(std::string(expected.component) + " " + expected.path);
        Kelto::GameObject* gameObject = Kelto::CreateGameObject("stored", {"Transform", expected.component});
        // Picks the component by class name, because the object holds a Transform as well.
        Object* component = nullptr;
        for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
            if (std::string(gameObject->GetComponentPtrAtIndex(i)->GetClassName()) == expected.component)
                component = gameObject->GetComponentPtrAtIndex(i);
        ASSERT_NE(component, nullptr);
        TypeTree tree;
        GenerateTypeTree(*component, tree, 0);
        // A dot in the path steps down to a child field, so m_Color.rgba is the packed integer
        // inside m_Color.
        const TypeTree* node = FindInTypeTreeByPath(tree, expected.path);
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->m_Type.c_str(), expected.type);
        EXPECT_EQ(node->m_Version, expected.version);
        EXPECT_EQ(node->m_MetaFlag, expected.metaFlag) << std::hex << node->m_MetaFlag;
    }
}
} // namespace
