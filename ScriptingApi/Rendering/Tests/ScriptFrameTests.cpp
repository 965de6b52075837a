// A script behaviour builds a lit, coloured, textured quad, a camera and a
// light through the rendering API, then changes them; each rendered frame is
// read back from the GL ES 3.0 device on Mesa and shows the change.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/KeltoEngineImage.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Light.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Mesh.h"
#include "ScriptingApi/Rendering/MeshFilter.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Rendering/Shader.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Rendering/Tests/ScriptFrameStartup.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Renderers/MeshRenderingClassList.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Managers/PlayerManagerClasses.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/Testing/RenderingTestSupport.h"
#include "Runtime/Scripting/AotrunManager.h"
#include "Runtime/Scripting/RenderingBindings/RenderingBindings.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderClasses.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/Textures/TextureClasses.h"
#include "Runtime/Textures/TextureShaderServices.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace FrameTest
{
using namespace Aotrun;
using namespace KeltoEngine;

// Builds the scene in Build and changes it in the other methods.
class FrameScript : public ScriptBehaviour
{
    KELTO_MANAGED_CLASS(FrameScript, ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::Camera>, view);
    // Set by Build, like the other two fields, so Build must run before any method that changes
    // the scene.
    KELTO_FIELD(public, Ref<KeltoEngine::Light>, sun);
    // The material obtained from the quad's renderer, held so that Repaint tints the one the quad
    // is drawn with.
    KELTO_FIELD(public, Ref<KeltoEngine::Material>, paint);

    KELTO_METHOD(public, void, Build, (Ref<KeltoEngine::Shader> shader));
    KELTO_METHOD(public, void, Repaint, (Color color));
    KELTO_METHOD(public, void, DimLight, ());
    KELTO_METHOD(public, void, LookAway, ());
};

void FrameScript::Build(Ref<KeltoEngine::Shader> shader)
{
    // A quad facing -z at the origin, two units wide.
    Ref<KeltoEngine::Mesh> mesh = New<KeltoEngine::Mesh>();
    // Bit 0 of the index selects left or right and bit 1 bottom or top; the uv loop and the
    // triangle order below depend on this layout.
    auto vertices = Array<Vector3>::New(4);
    vertices[0] = Vector3(-1, -1, 0);
    vertices[1] = Vector3(1, -1, 0);
    vertices[2] = Vector3(-1, 1, 0);
    vertices[3] = Vector3(1, 1, 0);
    mesh->set_vertices(vertices);
    auto normals = Array<Vector3>::New(4);
    auto uv = Array<Vector2>::New(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        normals[i] = Vector3(0, 0, -1);
        // Index 2 gives (0, 1), the top left corner, matching the vertex at (-1, 1).
        uv[i] = Vector2(float(i & 1), float(i >> 1));
    }
    mesh->set_normals(normals);
    mesh->set_uv(uv);
    auto triangles = Array<int32_t>::New(6);
    // Both triangles run clockwise as seen from the camera on the -z side: bottom left, top left,
    // bottom right, then top left, top right, bottom right. Turning the order round would make the
    // quad face away.
    const int32_t order[6] = {0, 2, 1, 2, 3, 1};
    for (int32_t i = 0; i < 6; ++i)
        triangles[i] = order[i];
    mesh->set_triangles(triangles);

    // A texture filled here and applied: magenta at half green.
    Ref<KeltoEngine::Texture2D> texture = New<KeltoEngine::Texture2D>(2, 2);
    auto pixels = Array<Color>::New(4);
    // All four texels are equal, so the centre pixel does not depend on where or how the texture
    // is sampled.
    for (int32_t i = 0; i < 4; ++i)
        pixels[i] = Color(1, 0.5f, 1, 1);
    texture->SetPixels(pixels);
    texture->Apply();

    Ref<GameObject> quad = New<GameObject>("quad"_s);
    As<MeshFilter>(quad->AddComponent("MeshFilter"_s))->set_mesh(mesh);
    Ref<KeltoEngine::Renderer> renderer = As<KeltoEngine::Renderer>(quad->AddComponent("MeshRenderer"_s));
    paint = renderer->get_material();
    // "_MainTex" and "_Color" are properties of this shader, so it is assigned before they are
    // set.
    paint->set_shader(shader);
    paint->SetTexture("_MainTex"_s, texture);
    // White multiplies by one, so the first frame shows the texture and the light alone.
    paint->SetColor("_Color"_s, Color(1, 1, 1, 1));

    Ref<GameObject> eye = New<GameObject>("eye"_s);
    view = As<KeltoEngine::Camera>(eye->AddComponent("Camera"_s));
    // The camera keeps its default rotation and looks along +z at the quad. The lamp, placed at z
    // = -1 further down, stands between the two and lights the side the camera sees.
    eye->get_transform()->set_position(Vector3(0, 0, -5));
    // The last check in the test compares against exactly this opaque black.
    view->set_backgroundColor(Color(0, 0, 0, 1));

    Ref<GameObject> lamp = New<GameObject>("lamp"_s);
    lamp->get_transform()->set_position(Vector3(0, 0, -1));
    sun = As<KeltoEngine::Light>(lamp->AddComponent("Light"_s));
    sun->set_color(Color(1, 1, 1, 1));
}

void FrameScript::Repaint(Color color) { paint->SetColor("_Color"_s, color); }
void FrameScript::DimLight() { sun->set_intensity(0.25f); }
// Only the position changes, not the rotation. The centre of the view now passes the quad's plane
// at x = 10, while the quad ends at x = 1.
void FrameScript::LookAway() { view->get_transform()->set_position(Vector3(10, 0, -5)); }
} // namespace FrameTest

KELTO_REGISTER_CLASS(FrameTest::FrameScript, "Assembly-CSharp", "Tests", "FrameScript") {}

void RegisterFrameScriptClasses()
{
    FrameTest::FrameScript::GetClass();
}

namespace
{
class ScriptFrameTest : public ScriptFrameFixture
{
protected:
    // The frame's centre pixel after the camera renders.
    std::vector<int> RenderCentre(FrameTest::FrameScript& script)
    {
        // Render draws at once, so the pixel read next belongs to this frame and to the script's
        // latest change.
        script.view->Render();
        return ReadPixel(kDisplaySize / 2, kDisplaySize / 2);
    }
};
} // namespace

TEST_F(ScriptFrameTest, ScriptChangesShowInTheRenderedFrame)
{
    if (!StartScriptFrame())
        return;
    Shader* shader = NewTintedShader();

    // The script is attached to no game object; the test calls its methods directly instead of
    // relying on the player loop.
    Aotrun::Ref<FrameTest::FrameScript> script = Aotrun::New<FrameTest::FrameScript>();
    // Guard hands back a managed exception thrown by Build, or null. Stopping here matters because
    // the later calls use fields that Build fills.
    if (System::Exception* e = Aotrun::Guard([&] {
            script->Build(Aotrun::Ref<KeltoEngine::Shader>(static_cast<KeltoEngine::Shader*>(GetOrCreateScriptingWrapper(shader))));
        }))
        FAIL() << e->get_Message()->ToUtf8();

    // The changes add up: the dimmed frame still has the cyan tint, which is why it is compared
    // with cyan and not with lit.
    const std::vector<int> lit = RenderCentre(*script);
    script->Repaint(KeltoEngine::Color(0, 1, 1, 1));
    const std::vector<int> cyan = RenderCentre(*script);
    script->DimLight();
    const std::vector<int> dim = RenderCentre(*script);
    script->LookAway();
    const std::vector<int> away = RenderCentre(*script);
    // Alpha is left out of the failure text, though the background check compares all four
    // channels.
    auto text = [](const std::vector<int>& p) {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    };
    // The texture's half green shows under a white tint and light.
    EXPECT_GT(lit[0], 60) << text(lit);
    // The texture is (1, 0.5, 1), so a red of 200 calls for a green of 98 to 102. Comparing
    // channels avoids fixing the light's absolute brightness.
    EXPECT_NEAR(lit[1], lit[0] / 2, 2) << text(lit);
    EXPECT_NEAR(lit[2], lit[0], 2) << text(lit);
    // A cyan tint takes the red out.
    EXPECT_LT(cyan[0], 3) << text(cyan);
    // Cyan keeps green and blue at full strength, so these must match the first frame; a change
    // here would mean more than the tint had moved.
    EXPECT_NEAR(cyan[1], lit[1], 2) << text(cyan);
    EXPECT_NEAR(cyan[2], lit[2], 2) << text(cyan);
    // A dimmer light darkens the quad.
    EXPECT_LT(dim[2], cyan[2] * 3 / 4) << text(dim);
    // Dimmed must not mean dark: with a cyan-frame blue of 200, a value from 1 to 149 passes,
    // while an unlit or missing quad gives 0 and fails.
    EXPECT_GT(dim[2], 0) << text(dim);
    // Turned away, the camera sees its background.
    EXPECT_EQ(away, (std::vector<int>{0, 0, 0, 255})) << text(away);
}
