// A script builds a screen-space GUI - a tinted GUI texture and a GUI text in
// the built-in font - on a camera with a GUI layer, then changes their
// properties; each frame is rendered by the GL ES 3.0 device on Mesa, read
// back and must show the change.
#include "Runtime/GraphicsDevice/GLES/Tests/GlesDeviceTestFixture.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Rendering/Tests/RenderingTestStartup.h"
#include "ScriptingApi/Text/Font.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextComponentsServices.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace GuiFrame
{
using namespace Aotrun;
using namespace KeltoEngine;

// The screen: a GUI texture over the left half, a GUI text at the top of the
// right half.
class GuiScript : public System::Object
{
    KELTO_MANAGED_CLASS(GuiScript, System::Object)

    KELTO_FIELD(public, Ref<KeltoEngine::Camera>, view);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, panel);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, label);

    KELTO_METHOD(public, void, Build, ());
};

// Builds the scene the test counts pixels in. The sizes go with a display of 16 by 16 pixels: the
// panel takes x 0 to 7 over the full height and the text starts at x 8.
void GuiScript::Build()
{
    Ref<GameObject> eye = New<GameObject>("eye"_s);
    view = As<KeltoEngine::Camera>(eye->AddComponent("Camera"_s));
    view->set_backgroundColor(Color(0, 0, 0, 1));
    eye->AddComponent("GUILayer"_s);

    Ref<KeltoEngine::Texture2D> white = New<KeltoEngine::Texture2D>(2, 2);
    auto pixels = Array<Color>::New(4);
    for (int32_t i = 0; i < 4; ++i)
        pixels[i] = Color(1, 1, 1, 1);
    // SetPixels comes before Apply, which hands the white pixels to the texture that is drawn;
    // white lets the panel's colour show unmixed.
    white->SetPixels(pixels);
    white->Apply();
    Ref<GameObject> box = New<GameObject>("panel"_s);
    // A zero scale makes the transform add no size of its own, so the pixel inset alone gives the
    // rectangle, from the lower left corner where the default position puts it.
    box->get_transform()->set_localScale(Vector3(0, 0, 0));
    panel = As<KeltoEngine::GUITexture>(box->AddComponent("GUITexture"_s));
    panel->set_texture(white);
    panel->set_pixelInset(Rect(0, 0, 8, 16));
    panel->set_color(Color(0.5f, 0, 0, 0.5f)); // grey 0.5 is the texture as it is: red

    Ref<GameObject> text = New<GameObject>("label"_s);
    // Positions are fractions of the view: 0.5 of 16 pixels is x 8, and 1 is the top edge.
    text->get_transform()->set_position(Vector3(0.5f, 1, 0));
    label = As<KeltoEngine::GUIText>(text->AddComponent("GUIText"_s));
    label->set_fontSize(16);
    label->set_text("MW"_s);
    // get_material gives this text a copy of its own, so the green does not reach the font's
    // shared material.
    label->get_material()->set_color(Color(0, 1, 0, 1));
}
} // namespace GuiFrame

KELTO_REGISTER_CLASS(GuiFrame::GuiScript, "Assembly-CSharp", "Tests", "GuiScript") {}

using Aotrun::operator""_s;

namespace
{
// Pixel tallies for one half of the display. A pixel adds to at most one of the three colours,
// while lit also takes in dim and mixed pixels such as glyph edges.
struct FrameCounts
{
    int red = 0, green = 0, blue = 0, lit = 0;
};

class GUIFrameTest : public GlesDeviceTest
{
protected:
    // Strongly coloured pixels of one half of the display.
    static FrameCounts CountHalf(bool right, int size)
    {
        FrameCounts counts;
        for (int y = 0; y < size; ++y)
            for (int x = right ? size / 2 : 0; x < (right ? size : size / 2); ++x)
            {
                const std::vector<int> p = ReadPixel(x, y);
                // Each comparison adds 0 or 1. A colour needs its channel above 120 and the other
                // two below 60, so white counts as lit but as no colour; lit needs a sum above 30,
                // so (10, 10, 10) still passes for black.
                counts.red += p[0] > 120 && p[1] < 60 && p[2] < 60;
                counts.green += p[1] > 120 && p[0] < 60 && p[2] < 60;
                counts.blue += p[2] > 120 && p[0] < 60 && p[1] < 60;
                counts.lit += p[0] + p[1] + p[2] > 30;
            }
        return counts;
    }

    // Runs after a failed assertion too, hence the check that a folder was made. The built-in
    // resource manager is cleared before the test's objects are destroyed, and the device goes
    // last, through the base class.
    void TearDown() override
    {
        GetBuiltinResourceManager().Clear();
        DestroyObjectsNotIn(m_Kept);
        if (!m_Folder.empty())
            DeleteFileOrDirectory(m_Folder);
        GlesDeviceTest::TearDown();
    }

    // The engine's default resources, written from Content/Builtin and
    // installed as the player installs them.
    void InstallBuiltinResources()
    {
        // mkdtemp writes the chosen name over the X characters, so it needs this writable array
        // and not a string literal.
        char folderTemplate[] = "/tmp/kelto-gui-frame-XXXXXX";
        ASSERT_TRUE(mkdtemp(folderTemplate));
        m_Folder = folderTemplate;
        DataBuilder builder;
        std::string error;
        ASSERT_TRUE(LoadJsonDescriptionFile(std::string(KELTO_CONTENT_FOLDER) + "/Builtin/DefaultResources.json",
                                            builder, error))
            << error;
        ASSERT_TRUE(builder.WriteFiles(m_Folder)) << builder.GetError();
        // The remap has to be in place before InitializeBuiltinResources looks the library up, so
        // that it finds the file just written.
        GetPersistentManager()->SetPathRemap("library/kelto default resources",
                                             AppendPathName(m_Folder, kDefaultResourcesFileName));
        InitializeBuiltinResources();
    }

    // IDs of the objects alive before the test made its own; TearDown destroys the rest.
    std::vector<int32_t> m_Kept;
    std::string m_Folder;
};

// One frame of the script's camera (the GUI layer draws after the scene).
void RenderGuiFrame(GuiFrame::GuiScript& script) { script.view->Render(); }
} // namespace

TEST_F(GUIFrameTest, ScriptPropertiesOfGUITextsAndTexturesShowInTheFrame)
{
    if (!StartDevice(3))
        return;
    static std::once_flag s_Engine;
    // Process-wide setup, run once however often the test repeats in one process. The image with
    // the script class is added before scripting starts and asks for it by name.
    std::call_once(s_Engine, [] {
        RegisterGlslProgramFactoryGLES();
        StartRenderingApiEngine();
        InstallTextComponentsServices();
        CreatePathNamePersistentManager();
        aotrun_add_image("Assembly-CSharp", [] { GuiFrame::GuiScript::GetClass(); });
        StartRenderingApiScripting({"KeltoEngine.dll", "Assembly-CSharp.dll"});
    });
    GetRenderManager().SetWindowRect(Rectf(0, 0, kDisplaySize, kDisplaySize));
    // Taken after the engine start and before the resources load, so TearDown keeps the engine's
    // own objects and destroys the built-in resources along with the scene.
    m_Kept = LiveInstanceIDs();
    ASSERT_NO_FATAL_FAILURE(InstallBuiltinResources());

    Aotrun::Ref<GuiFrame::GuiScript> script = Aotrun::New<GuiFrame::GuiScript>();
    if (System::Exception* e = Aotrun::Guard([&] { script->Build(); }))
        FAIL() << e->get_Message()->ToUtf8();
    auto describe = [](const FrameCounts& c) {
        return "red " + std::to_string(c.red) + ", green " + std::to_string(c.green) + ", blue " +
               std::to_string(c.blue) + ", lit " + std::to_string(c.lit);
    };

    RenderGuiFrame(*script);
    FrameCounts left = CountHalf(false, kDisplaySize), right = CountHalf(true, kDisplaySize);
    // 16 * 16 / 2 = 128: the whole left half. Glyph coverage depends on the rasteriser, so the
    // text is asked for some green pixels and not for a number.
    EXPECT_EQ(left.red, kDisplaySize * kDisplaySize / 2) << describe(left);
    EXPECT_GT(right.green, 0) << describe(right);
    EXPECT_EQ(right.red + right.blue, 0) << describe(right);

    // Tint, then move the texture out of the view.
    script->panel->set_color(KeltoEngine::Color(0, 0, 0.5f, 0.5f));
    RenderGuiFrame(*script);
    left = CountHalf(false, kDisplaySize);
    EXPECT_EQ(left.blue, kDisplaySize * kDisplaySize / 2) << describe(left);
    script->panel->set_pixelInset(KeltoEngine::Rect(100, 100, 8, 16));
    RenderGuiFrame(*script);
    left = CountHalf(false, kDisplaySize);
    EXPECT_EQ(left.lit, 0) << describe(left);

    // The text's own material, then the text itself.
    const int greenBefore = right.green;
    script->label->get_material()->set_color(KeltoEngine::Color(1, 0, 0, 1));
    RenderGuiFrame(*script);
    right = CountHalf(true, kDisplaySize);
    EXPECT_EQ(right.green, 0) << describe(right);
    // The same glyphs in another channel cover the same pixels, give or take one at a threshold.
    EXPECT_NEAR(right.red, greenBefore, 1) << describe(right);
    // Eight pixels left takes the text from x 8 to x 0, into the half that was black.
    script->label->set_pixelOffset(KeltoEngine::Vector2(-8, 0));
    RenderGuiFrame(*script);
    left = CountHalf(false, kDisplaySize);
    EXPECT_GT(left.red, 0) << "the offset moves the text left: " << describe(left);
    script->label->set_text(""_s);
    RenderGuiFrame(*script);
    EXPECT_EQ(CountHalf(false, kDisplaySize).lit + CountHalf(true, kDisplaySize).lit, 0);

    // Without a material of its own or its font's, a text takes the built-in
    // font's material, and without that one its own copy of "Font.mat".
    auto* arial = static_cast<Font*>(GetBuiltinResource(ClassID::Font, "Arial.ttf"));
    ASSERT_NE(arial, nullptr);
    ASSERT_FALSE(arial->GetFallbackFonts().empty());
    Font* plain = arial->GetFallbackFonts()[0].Dereference();
    ASSERT_NE(plain, nullptr);
    ASSERT_FALSE(plain->GetDefaultMaterial().Dereference());
    script->label->set_font(
        Aotrun::Ref<KeltoEngine::Font>(static_cast<KeltoEngine::Font*>(GetOrCreateScriptingWrapper(plain))));
    // Drops the copy made earlier, so that the next get_material has to choose a source again.
    script->label->set_material(nullptr);
    auto nameOf = [](const Aotrun::Ref<KeltoEngine::Material>& material) {
        auto* native = static_cast<Kelto::Material*>(GetCachedPtrFromScriptingObject(material.Get()));
        return native ? std::string(native->GetName()) : std::string("<none>");
    };
    // The ending (Instance) shows that the text got a copy and not the built-in font's material
    // itself.
    EXPECT_EQ(nameOf(script->label->get_material()), "Font Material (Instance)");

    // The built-in font's material is taken away for a single get_material call and put back
    // before the checks, so a failed assertion there cannot leave the shared font changed.
    const PPtr<Kelto::Material> arialMaterial = arial->GetDefaultMaterial();
    arial->SetDefaultMaterial(PPtr<Kelto::Material>());
    script->label->set_material(nullptr);
    Aotrun::Ref<KeltoEngine::Material> copy = script->label->get_material();
    arial->SetDefaultMaterial(arialMaterial);
    EXPECT_EQ(nameOf(copy), "Font (Instance)");
    auto* native = static_cast<Kelto::Material*>(GetCachedPtrFromScriptingObject(copy.Get()));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(static_cast<Object*>(native->GetShader()), GetBuiltinResource(ClassID::Shader, "Font.shader"));
    EXPECT_TRUE(copy == script->label->get_material()) << "kept by the text";
    script->label->set_font(nullptr);
    EXPECT_EQ(GetCachedPtrFromScriptingObject(script->label->get_font().Get()), arial) << "the built-in font";
}
