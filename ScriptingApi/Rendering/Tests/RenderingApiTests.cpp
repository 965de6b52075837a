// The rendering classes through their managed wrappers: camera queries
// against the engine's own results, lights, displays, mesh data, renderer
// materials, textures, the screen and the value records.
#include "ScriptingApi/Rendering/Tests/RenderingApiTestFixture.h"

#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Display.h"
#include "ScriptingApi/Rendering/Graphics.h"
#include "ScriptingApi/Rendering/Light.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Mesh.h"
#include "ScriptingApi/Rendering/MeshFilter.h"
#include "ScriptingApi/Rendering/ParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Rendering/Shader.h"
#include "ScriptingApi/Rendering/Sprite.h"
#include "ScriptingApi/Rendering/TextMesh.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Scripting/Bindings/DisplayBindings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Image/PixelImage.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/GameObject.h"

#include <cmath>
#include <functional>

using namespace Aotrun;
using KeltoEngine::BoneWeight;
using KeltoEngine::Color;
using KeltoEngine::Display;
using KeltoEngine::DisplaysChangedHandler;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;
using KeltoEngine::Vector4;
using ScriptShader = KeltoEngine::Shader;
using ScriptTexture2D = KeltoEngine::Texture2D;
using ScriptFormat = KeltoEngine::TextureFormat;

namespace
{
// Copies the list into a managed array of the same length, in order; an empty list gives an array
// of length 0.
Ref<Array<Vector3>> Vectors3(std::initializer_list<Vector3> values)
{
    Ref<Array<Vector3>> array = Array<Vector3>::New(int32_t(values.size()));
    int32_t i = 0;
    for (Vector3 v : values)
        array[i++] = v;
    return array;
}

Ref<Array<int32_t>> Ints(std::initializer_list<int32_t> values)
{
    Ref<Array<int32_t>> array = Array<int32_t>::New(int32_t(values.size()));
    int32_t i = 0;
    for (int32_t v : values)
        array[i++] = v;
    return array;
}

// A null array gives an empty vector, so the result can be compared directly without a null check
// first.
std::vector<int32_t> ToVector(Array<int32_t>* array)
{
    std::vector<int32_t> values;
    for (int32_t i = 0; array && i < array->Length(); ++i)
        values.push_back(array->Data()[i]);
    return values;
}

// A quad's four corners.
Ref<KeltoEngine::Mesh> QuadMesh()
{
    // Vertices go in before triangles because indices are checked against the vertex count; an
    // index beyond it is refused with a log.
    Ref<KeltoEngine::Mesh> mesh = New<KeltoEngine::Mesh>();
    mesh->set_vertices(Vectors3({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0)}));
    // The two triangles share the edge between vertices 1 and 2. This is the same index list that
    // the strip 0, 1, 2, 3 expands to.
    mesh->set_triangles(Ints({0, 1, 2, 2, 1, 3}));
    return mesh;
}

// Compares a managed vector with a native one, allowing an absolute difference below 0.0001 on
// each axis.
bool Near(Vector3 a, Vector3f b) { return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f; }
} // namespace

// Gives the camera tests a window of known size, so that pixel and viewport results can be worked
// out by hand.
class RenderingCameraTest : public RenderingApiTest
{
protected:
    void SetUp() override
    {
        RenderingApiTest::SetUp();
        // Expected values below are fractions of this 320 x 480 window. The base SetUp runs first
        // so that the kept IDs are recorded before the test makes anything.
        GetRenderManager().SetWindowRect(Rectf(0, 0, 320, 480));
    }

    // A camera at position looking down +z, with the depth given.
    Ref<KeltoEngine::Camera> MakeCamera(const char* name, float depth)
    {
        // The returned wrapper refers to the component, not to its game object; tests that need
        // the object go through the native camera.
        Kelto::GameObject& object = MakeObject(name, {"Camera"});
        auto& camera = *static_cast<::Camera*>(ComponentOf(object, ClassID::Camera));
        camera.SetDepth(depth);
        camera.SetEnabled(false); // re-enters the render manager at its depth
        camera.SetEnabled(true);
        return Wrap<KeltoEngine::Camera>(&camera);
    }
};

TEST_F(RenderingCameraTest, NewCameraReportsItsDefaults)
{
    Ref<KeltoEngine::Camera> camera = MakeCamera("camera", 0);
    EXPECT_EQ(camera->get_fieldOfView(), 60.0f);
    EXPECT_FLOAT_EQ(camera->get_nearClipPlane(), 0.3f);
    EXPECT_EQ(camera->get_farClipPlane(), 1000.0f);
    EXPECT_EQ(camera->get_clearFlags(), 1);
    // -1 has every bit set, so a new camera draws every layer, and the event mask below likewise
    // takes in every layer.
    EXPECT_EQ(camera->get_cullingMask(), -1);
    EXPECT_EQ(camera->get_eventMask(), -1);
    EXPECT_FALSE(camera->get_orthographic());
    EXPECT_FALSE(camera->get_targetTexture());
    // The projection settings are held independently: the field of view still reads 30 after the
    // switch to orthographic.
    camera->set_fieldOfView(30);
    camera->set_orthographicSize(2);
    camera->set_orthographic(true);
    EXPECT_EQ(camera->get_fieldOfView(), 30.0f);
    EXPECT_EQ(camera->get_orthographicSize(), 2.0f);
    EXPECT_TRUE(camera->get_orthographic());
}

// Uses the native camera as the reference for world points and rays, then checks viewport values
// and a full round trip by arithmetic.
TEST_F(RenderingCameraTest, ConversionsMatchTheEngine)
{
    Ref<KeltoEngine::Camera> camera = MakeCamera("camera", 0);
    auto& native = *static_cast<::Camera*>(NativeOf(camera.Get()));
    // The points lie inside the 320 x 480 window, with different depths; the second is its exact
    // centre.
    const Vector3 screenPoints[] = {Vector3(10, 20, 5), Vector3(160, 240, 1), Vector3(300, 7, 42)};
    for (Vector3 p : screenPoints)
    {
        const Vector3f expected = native.ScreenToWorldPoint(Vector3f(p.x, p.y, p.z));
        EXPECT_TRUE(Near(camera->ScreenToWorldPoint(p), expected)) << p.x << "," << p.y;
        const KeltoEngine::Ray ray = camera->ScreenPointToRay(p);
        // The native call takes just x and y, while the managed one takes a Vector3 and has to
        // drop z.
        const ::Ray engineRay = native.ScreenPointToRay(Vector2f(p.x, p.y));
        EXPECT_TRUE(Near(ray.get_origin(), engineRay.GetOrigin()));
        EXPECT_TRUE(Near(ray.get_direction(), engineRay.GetDirection()));
        // The screen point's z plays no part in the ray.
        const KeltoEngine::Ray deep = camera->ScreenPointToRay(Vector3(p.x, p.y, 500));
        EXPECT_TRUE(Near(deep.get_origin(), engineRay.GetOrigin()));
        const Vector3 viewport = camera->ScreenToViewportPoint(p);
        // Viewport coordinates are pixels divided by the window size, and z passes through
        // unchanged. For the point (160, 240, 1) that gives (0.5, 0.5, 1).
        EXPECT_FLOAT_EQ(viewport.x, p.x / 320.0f);
        EXPECT_FLOAT_EQ(viewport.y, p.y / 480.0f);
        EXPECT_EQ(viewport.z, p.z);
    }
    // A point on the camera's own plane projects to nothing.
    EXPECT_EQ(camera->WorldToScreenPoint(Vector3(5, 0, 0)), Vector3(0, 0, 0));
    // Goes from screen to world and back. The result is compared with a tolerance because two
    // matrix transforms add rounding error; depth 10 lies between the default clip planes at 0.3
    // and 1000.
    const Vector3 world = camera->ScreenToWorldPoint(Vector3(80, 120, 10));
    const Vector3 back = camera->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, 80, 1e-2);
    EXPECT_NEAR(back.y, 120, 1e-2);
    EXPECT_NEAR(back.z, 10, 1e-3);
    const Vector3 viewport = camera->WorldToViewportPoint(world);
    // 80 / 320 and 120 / 480 are both 0.25.
    EXPECT_NEAR(viewport.x, 0.25, 1e-4);
    EXPECT_NEAR(viewport.y, 0.25, 1e-4);
}

TEST_F(RenderingCameraTest, PixelRectRoundTripsThroughTheViewport)
{
    Ref<KeltoEngine::Camera> camera = MakeCamera("camera", 0);
    // With nothing set, the camera covers the whole window.
    EXPECT_EQ(camera->get_pixelRect(), Rect(0, 0, 320, 480));
    camera->set_pixelRect(Rect(32, 48, 160, 240));
    EXPECT_EQ(camera->get_pixelRect(), Rect(32, 48, 160, 240));
    EXPECT_EQ(camera->get_pixelHeight(), 240.0f);
    // The rectangle is stored as fractions of the window: 32 / 320 and 48 / 480 give 0.1, and 160
    // / 320 and 240 / 480 give 0.5. Reading the pixels back multiplies by the window size again.
    EXPECT_EQ(static_cast<::Camera*>(NativeOf(camera.Get()))->GetNormalizedViewportRect(),
              Rectf(0.1f, 0.1f, 0.5f, 0.5f));
}

TEST_F(RenderingCameraTest, AllCamerasComeInDepthOrderAndTheArrayIsChecked)
{
    // The cameras are made out of depth order on purpose: depths 1, -1 and 0 must come back as b,
    // c, a, which differs from creation order.
    Ref<KeltoEngine::Camera> a = MakeCamera("a", 1);
    Ref<KeltoEngine::Camera> b = MakeCamera("b", -1);
    Ref<KeltoEngine::Camera> c = MakeCamera("c", 0);
    ASSERT_EQ(KeltoEngine::Camera::get_allCamerasCount(), 3);
    struct Case
    {
        int32_t length;
        const char* raised;
    };
    // Three cameras exist, so a length of 3 fits exactly, 5 leaves two spare slots, and 2 is
    // refused.
    const Case cases[] = {
        {3, ""},
        {5, ""},
        {2, "ArgumentException: Passed in array to fill with cameras is to small to hold the number of cameras. Use "
            "Camera.allCamerasCount to get the needed size."},
    };
    for (const Case& test : cases)
    {
        auto cameras = ArrayOf<Ref<KeltoEngine::Camera>>::New(test.length);
        for (int32_t i = 0; i < test.length; ++i)
            cameras[i] = a; // every slot is overwritten
        // Starts at -1, a value no successful call returns, so that the count checked below must
        // have come from the call.
        int32_t count = -1;
        EXPECT_EQ(Raised([&] { count = KeltoEngine::Camera::GetAllCameras(cameras); }), test.raised);
        // After a refusal there is no count or order to check.
        if (*test.raised)
            continue;
        EXPECT_EQ(count, 3);
        EXPECT_TRUE(cameras[0] == b && cameras[1] == c && cameras[2] == a);
        // The spare slots held a before the call, so finding them null shows that the call clears
        // what lies past the last camera.
        for (int32_t i = 3; i < test.length; ++i)
            EXPECT_FALSE(cameras[i]) << i;
    }
    // Here the exception carries the text "(null)" as its message, unlike the empty message that
    // other null receivers in these tests give.
    EXPECT_EQ(Raised([] { KeltoEngine::Camera::GetAllCameras(nullptr); }), "NullReferenceException: (null)");
}

TEST_F(RenderingCameraTest, MainCameraIsTheFirstEnabledTaggedOne)
{
    // No camera exists yet, and having none is answered with null rather than an exception.
    EXPECT_FALSE(KeltoEngine::Camera::get_main());
    Ref<KeltoEngine::Camera> camera = MakeCamera("main", 0);
    auto& native = *static_cast<::Camera*>(NativeOf(camera.Get()));
    // Tag 5 is the index the environment registered as "MainCamera". The tag belongs to the game
    // object, not to the camera component.
    native.GetGameObjectPtr()->SetTag(5);
    EXPECT_TRUE(KeltoEngine::Camera::get_main() == camera);
    EXPECT_TRUE(KeltoEngine::Camera::get_mainCamera() == camera);
    // A disabled camera no longer counts, even though its tag is unchanged.
    camera->set_enabled(false);
    EXPECT_FALSE(KeltoEngine::Camera::get_main());
}

TEST_F(RenderingApiTest, LightColourAndClampedIntensity)
{
    Kelto::GameObject& object = MakeObject("light", {"Light"});
    Ref<KeltoEngine::Light> light = Wrap<KeltoEngine::Light>(ComponentOf(object, ClassID::Light));
    light->set_color(Color(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(light->get_color(), Color(0.25f, 0.5f, 0.75f, 1));
    // Each pair is the value set and the value read back. Intensity is held between 0 and 8, so 9
    // becomes 8, -1 becomes 0, and 0.5 stays as it is.
    const std::pair<float, float> intensities[] = {{0.5f, 0.5f}, {9, 8}, {-1, 0}};
    for (auto [set, expected] : intensities)
    {
        light->set_intensity(set);
        EXPECT_EQ(light->get_intensity(), expected) << set;
    }
    // This light is made directly instead of being wrapped from a component, so there is no native
    // light to ask and the getter raises with an empty message.
    EXPECT_EQ(Raised([] { New<KeltoEngine::Light>()->get_intensity(); }), "NullReferenceException: ");
}

namespace
{
// Its address serves as the screen handle; the number stored in it plays no part.
int s_KnownScreen = 0;
std::vector<std::string> s_HandlerRuns;

// For an unknown handle the outputs are left untouched, so the zeros the test expects for the gone
// display have to come from the caller's own starting values.
void KnownScreenSize(void* screen, int32_t* width, int32_t* height)
{
    if (screen == &s_KnownScreen)
    {
        *width = 1024;
        *height = 768;
    }
}

// Depth gets the address just past the variable, which merely has to differ from the colour
// address; nothing here reads through either pointer.
void KnownScreenBuffers(void* screen, void** color, void** depth)
{
    if (screen == &s_KnownScreen)
    {
        *color = &s_KnownScreen;
        *depth = &s_KnownScreen + 1;
    }
}

// The handlers log their names, so the test can see both the order of the calls and any repeats.
void FirstHandler() { s_HandlerRuns.push_back("first"); }
void SecondHandler() { s_HandlerRuns.push_back("second"); }
} // namespace

// The display list, hooks and handlers are static state that outlives a test. The test therefore
// starts by checking the expected state and ends by putting it back.
TEST_F(RenderingApiTest, DisplayListIsRebuiltAndStaleHandlesAnswerZeros)
{
    // The start state, which the test restores: one placeholder display.
    if (System::Exception* e = Guard([] { Display::get_displays(); }))
        FAIL() << DescribeException(e);
    ASSERT_EQ(Display::get_displays()->Length(), 1);
    EXPECT_EQ(Display::get_main()->nativeHandle, nullptr);

    DisplayHooks hooks;
    hooks.getSystemSize = &KnownScreenSize;
    hooks.getRenderBuffers = &KnownScreenBuffers;
    // Both hooks go in together; the rebuilt displays below answer their size and buffer queries
    // through them.
    SetDisplayHooks(hooks);
    auto handles = Array<void*>::New(2);
    handles[0] = &s_KnownScreen;
    handles[1] = &s_HandlerRuns; // a screen the platform does not know (gone)
    Display::RecreateDisplayList(handles);
    // The first handle in the array becomes the main display; the rest keep their position, so the
    // gone screen is at index 1.
    Ref<Display> main = Display::get_main();
    Ref<Display> gone = Display::get_displays()[1];
    EXPECT_EQ(main->get_systemWidth(), 1024);
    EXPECT_EQ(main->get_renderingHeight(), 768);
    EXPECT_EQ(main->get_colorBuffer().m_BufferPtr, &s_KnownScreen);
    // Querying a display whose screen has gone is not an error: sizes read 0 and buffers read
    // null.
    EXPECT_EQ(gone->get_systemWidth(), 0);
    EXPECT_EQ(gone->get_renderingHeight(), 0);
    EXPECT_EQ(gone->get_colorBuffer().m_BufferPtr, nullptr);
    EXPECT_EQ(gone->get_depthBuffer().m_BufferPtr, nullptr);

    // An empty list raises and keeps main; null raises too.
    EXPECT_EQ(Raised([] { Display::RecreateDisplayList(Array<void*>::New(0)); }).rfind("IndexOutOfRangeException", 0),
              0u);
    // The failed rebuild left the earlier main display in place, as the same object.
    EXPECT_TRUE(Display::get_main() == main);
    // Comparing rfind(text, 0) with 0 tests that the string starts with that text, so the type of
    // exception is checked and its message is left open.
    EXPECT_EQ(Raised([] { Display::RecreateDisplayList(nullptr); }).rfind("NullReferenceException", 0), 0u);

    // The run log is static and would otherwise carry entries over from an earlier run of the
    // test.
    s_HandlerRuns.clear();
    auto first = DisplaysChangedHandler::From<&FirstHandler>();
    Display::add_displaysChanged(first);
    Display::add_displaysChanged(DisplaysChangedHandler::From<&SecondHandler>());
    // Adding a handler twice is allowed and makes it run twice, in the order of adding: first,
    // second, first.
    Display::add_displaysChanged(first);
    Display::FireDisplaysUpdated();
    EXPECT_EQ(s_HandlerRuns, (std::vector<std::string>{"first", "second", "first"}));
    // Removing takes away a single registration, so of the two entries for the first handler one
    // remains.
    Display::remove_displaysChanged(first);
    Display::remove_displaysChanged(DisplaysChangedHandler::From<&SecondHandler>());
    s_HandlerRuns.clear();
    Display::FireDisplaysUpdated();
    EXPECT_EQ(s_HandlerRuns, (std::vector<std::string>{"first"}));
    // Takes off the last handler; the event is static and would go on calling it in later tests.
    Display::remove_displaysChanged(first);

    // Default hooks and a list with a single null handle bring back the start state checked at the
    // top.
    SetDisplayHooks(DisplayHooks{});
    // A new managed array is zeroed, so its one handle is null, as the main display's nativeHandle
    // was at the start.
    auto placeholder = Array<void*>::New(1);
    Display::RecreateDisplayList(placeholder);
}

TEST_F(RenderingApiTest, MeshChannelLengthsAreChecked)
{
    Ref<KeltoEngine::Mesh> mesh = QuadMesh();
    // Four normals for four vertices are accepted, which gives the refused case below something to
    // preserve.
    mesh->set_normals(Vectors3({Vector3(0, 0, 1), Vector3(0, 0, 1), Vector3(0, 0, 1), Vector3(0, 0, 1)}));
    struct Case
    {
        int32_t length;
        const char* logged;
        int32_t normalsAfter;
    };
    // Three normals for four vertices are refused with a log and the earlier four stay. An empty
    // array is valid and clears the channel. The order matters, since the second case removes what
    // the first one checks.
    const Case cases[] = {
        {3, "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", 4},
        {0, "", 0},
    };
    for (const Case& test : cases)
    {
        // A fresh capture for each case keeps one case's log from satisfying the next.
        ConsoleCapture console;
        mesh->set_normals(Array<Vector3>::New(test.length));
        EXPECT_EQ(console.Count(test.logged) > 0, *test.logged != 0) << console.Text();
        EXPECT_EQ(mesh->get_normals()->Length(), test.normalsAfter);
    }
    EXPECT_EQ(mesh->get_vertexCount(), 4);
    EXPECT_EQ(mesh->get_vertices()[3], Vector3(1, 1, 0));
    // A channel that was not set reads as an empty array, not null.
    EXPECT_EQ(mesh->get_tangents()->Length(), 0);

    auto colors = Array<Color>::New(4);
    colors[0] = Color(0.5f, 1, 0, 2);
    mesh->set_colors(colors);
    const Color back = mesh->get_colors()[0];
    // Colours are kept as bytes: 0.5 * 255 = 127.5 is stored as 128, so red reads back as 128 /
    // 255. Alpha 2 is clamped and reads back as 1.
    EXPECT_FLOAT_EQ(back.r, 128 / 255.0f);
    EXPECT_EQ(back.a, 1.0f);
}

TEST_F(RenderingApiTest, TriangleStripsAndSubmeshes)
{
    Ref<KeltoEngine::Mesh> mesh = QuadMesh();
    struct Case
    {
        std::vector<int32_t> strip;
        std::vector<int32_t> triangles;
    };
    // Each index from the third on forms a triangle with the two before it, and every second
    // triangle is flipped to keep its winding: 0, 1, 2, 3 gives (0, 1, 2) and (2, 1, 3). In 0, 1,
    // 1, 2 both triangles repeat vertex 1, so both are dropped and nothing is left.
    const Case cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {{0, 1, 1, 2}, {}},
    };
    for (const Case& test : cases)
    {
        auto strip = Array<int32_t>::New(int32_t(test.strip.size()));
        for (size_t i = 0; i < test.strip.size(); ++i)
            strip[int32_t(i)] = test.strip[i];
        mesh->SetTriangleStrip(strip, 0);
        EXPECT_EQ(ToVector(mesh->GetTriangles(0).Get()), test.triangles);
    }
    auto& native = *static_cast<::Mesh*>(NativeOf(mesh.Get()));
    // Goes to three submeshes natively so that the next call has something to reduce: setting the
    // triangles of the whole mesh brings it back to one.
    native.SetSubMeshCount(3, false);
    mesh->set_triangles(Ints({0, 1, 2}));
    EXPECT_EQ(mesh->get_subMeshCount(), 1);
    EXPECT_EQ(ToVector(mesh->get_triangles().Get()), (std::vector<int32_t>{0, 1, 2}));
    ConsoleCapture console;
    // The quad has vertices 0 to 3, so index 9 is out of range.
    mesh->set_triangles(Ints({0, 1, 9}));
    EXPECT_TRUE(console.Contains("Failed setting triangles. Some indices are referencing out of bounds vertices."));
}

// An unreadable mesh answers reads with empty arrays and a log naming the mesh, and does not
// raise. Setting a strip is still allowed.
TEST_F(RenderingApiTest, UnreadableMeshRefusesDataButNotStrips)
{
    Ref<KeltoEngine::Mesh> mesh = QuadMesh();
    auto& native = *static_cast<::Mesh*>(NativeOf(mesh.Get()));
    // The log messages quote this name.
    native.SetName("Rock");
    native.SetIsReadable(false);
    ConsoleCapture console;
    EXPECT_EQ(mesh->get_vertices()->Length(), 0);
    EXPECT_EQ(mesh->GetTriangles(0)->Length(), 0);
    // Four entries match the vertex count, so the length is right and the refusal is down to
    // readability alone.
    mesh->set_uv(Array<Vector2>::New(4));
    EXPECT_TRUE(console.Contains("Not allowed to access vertices on mesh 'Rock'"));
    EXPECT_TRUE(console.Contains("Not allowed to call GetTriangles() on mesh 'Rock'"));
    EXPECT_TRUE(console.Contains("Not allowed to access uv on mesh 'Rock'"));
    mesh->SetTriangleStrip(Ints({0, 1, 2, 3}), 0);
    // Reading is switched on again because the getters below would otherwise return empty arrays
    // whatever the mesh holds.
    native.SetIsReadable(true);
    EXPECT_EQ(mesh->get_triangles()->Length(), 6);
    // The refused uv array left nothing behind.
    EXPECT_EQ(mesh->get_uv()->Length(), 0);
}

TEST_F(RenderingApiTest, RendererMaterialCopiesBelongToTheRenderer)
{
    Kelto::GameObject& object = MakeObject("box", {"MeshFilter", "MeshRenderer"});
    Ref<KeltoEngine::Renderer> renderer = Wrap<KeltoEngine::Renderer>(ComponentOf(object, ClassID::Renderer));
    Kelto::Material* base = Kelto::Material::CreateObjectFromCode();
    base->SetName("Base");
    Ref<KeltoEngine::Material> shared = Wrap<KeltoEngine::Material>(base);
    // Setting a material assigns the shared one to the slot without copying it; the copy is made
    // by the first get_material below.
    renderer->set_material(shared);
    EXPECT_EQ(renderer->get_sharedMaterials()->Length(), 1);

    // The first read copies the slot's material, appends " (Instance)" to its name and puts the
    // copy in the slot. Later reads return that same copy, which also shows up in both material
    // arrays.
    Ref<KeltoEngine::Material> copy = renderer->get_material();
    EXPECT_FALSE(copy == shared);
    EXPECT_EQ(copy->get_name()->ToUtf8(), "Base (Instance)");
    EXPECT_TRUE(renderer->get_material() == copy);
    EXPECT_TRUE(renderer->get_sharedMaterials()[0] == copy);
    EXPECT_TRUE(renderer->get_materials()[0] == copy);

    // Destroying the renderer's object releases its copy, not the shared one.
    Kelto::DestroyObjectChecked(&object, false);
    // The script still holds this reference, but a reference to a destroyed object tests false.
    // The material set by the test is not the renderer's to destroy and stays alive.
    EXPECT_FALSE(copy);
    EXPECT_TRUE(shared);
}

// A clone draws with the copy its original made; the copy outlives the
// original and goes with the last renderer that still draws with it.
TEST_F(RenderingApiTest, MaterialCopyPassesToACloneThatStillDrawsWithIt)
{
    Kelto::GameObject& object = MakeObject("box", {"MeshFilter", "MeshRenderer"});
    Ref<KeltoEngine::Renderer> renderer = Wrap<KeltoEngine::Renderer>(ComponentOf(object, ClassID::Renderer));
    // Reading the material makes the copy that the clone will share, so it has to happen before
    // cloning.
    Ref<KeltoEngine::Material> copy = renderer->get_material();
    auto& clone = *static_cast<Kelto::GameObject*>(CloneObject(object));
    Ref<KeltoEngine::Renderer> cloneRenderer = Wrap<KeltoEngine::Renderer>(ComponentOf(clone, ClassID::Renderer));
    // Cloning carries the slot over as it stands: both renderers now point to the same material
    // object.
    ASSERT_TRUE(cloneRenderer->get_sharedMaterials()[0] == copy);

    Kelto::DestroyObjectChecked(&object, false);
    ASSERT_TRUE(copy) << "the clone still draws with it";
    EXPECT_TRUE(cloneRenderer->get_sharedMaterials()[0] == copy);
    // The clone has taken the copy over, so reading its material hands back the same object
    // instead of making a copy of the copy.
    EXPECT_TRUE(cloneRenderer->get_material() == copy) << "now the clone's own copy";
    Kelto::DestroyObjectChecked(&clone, false);
    // No renderer draws with the copy any more, so it was destroyed with the clone.
    EXPECT_FALSE(copy);
}

TEST_F(RenderingApiTest, RendererWithoutMaterialsCopiesTheDefaultOne)
{
    Kelto::GameObject& object = MakeObject("box", {"MeshRenderer"});
    auto& native = *static_cast<::Renderer*>(ComponentOf(object, ClassID::Renderer));
    // With no slots at all there is nothing to copy, which forces the renderer to fall back on the
    // default material.
    native.SetMaterialCount(0);
    Ref<KeltoEngine::Renderer> renderer = Wrap<KeltoEngine::Renderer>(&native);
    Kelto::Material* fallback = Kelto::Material::GetDefaultMaterial();
    ASSERT_TRUE(fallback);
    Ref<KeltoEngine::Material> copy = renderer->get_material();
    ASSERT_TRUE(copy);
    // The default material is shared by the engine, so a script has to get a copy it can change
    // without touching the original.
    EXPECT_FALSE(copy == Wrap<KeltoEngine::Material>(fallback));
    EXPECT_EQ(copy->get_name()->ToUtf8(), std::string(fallback->GetName()) + " (Instance)");
    // Reading the material also created the missing slot and stored the copy in it.
    ASSERT_EQ(renderer->get_sharedMaterials()->Length(), 1);
    EXPECT_TRUE(renderer->get_sharedMaterials()[0] == copy);
    // A copy the script destroyed leaves the slot empty: the next read copies again.
    KeltoEngine::Object::DestroyImmediate(copy);
    Ref<KeltoEngine::Material> again = renderer->get_material();
    ASSERT_TRUE(again);
    // The replacement is kept just like the first copy: a second read does not make another.
    EXPECT_TRUE(renderer->get_material() == again);
}

TEST_F(RenderingApiTest, SetMaterialKeepsOrMakesSlots)
{
    struct Case
    {
        int32_t slots;
        int32_t after;
    };
    // A renderer without slots gains one, while existing slots are kept: setting a material on
    // three slots leaves three.
    for (const Case test : {Case{0, 1}, Case{1, 1}, Case{3, 3}})
    {
        Kelto::GameObject& object = MakeObject("box", {"MeshRenderer"});
        auto& native = *static_cast<::Renderer*>(ComponentOf(object, ClassID::Renderer));
        native.SetMaterialCount(test.slots);
        Ref<KeltoEngine::Renderer> renderer = Wrap<KeltoEngine::Renderer>(&native);
        // Null is a valid material here: it empties the first slot but does not remove it.
        renderer->set_material(nullptr);
        auto shared = renderer->get_sharedMaterials();
        ASSERT_EQ(shared->Length(), test.after) << test.slots;
        EXPECT_FALSE(shared[0]);
    }
}

TEST_F(RenderingApiTest, MaterialValuesByNameAndID)
{
    ::Shader* shader = KELTO_NEW(::Shader, kMemBaseObject)(kMemShader, kRegisterNow);
    ::Object::AssignRuntimeInstanceID(shader);
    // The shader is built by hand instead of loaded: it gets an instance ID, then defaults, then
    // its text. The ID also puts it within reach of the tear-down.
    shader->ResetToDefaults();
    // The properties declared here are the ones the material knows, which is why _Level is found
    // below and _Missing is not.
    shader->SetScriptText(R"(Shader "Test/Tinted" {
  Properties { _Color ("C", Color) = (1, 1, 1, 1) _Level ("L", Float) = 0 _MainTex ("T", 2D) = "white" { } }
  SubShader { Pass { } } })");
    Kelto::Material* native = Kelto::Material::CreateObjectFromCode();
    native->SetShader(shader);
    Ref<KeltoEngine::Material> material = Wrap<KeltoEngine::Material>(native);
    EXPECT_TRUE(material->get_shader() == Wrap<ScriptShader>(shader));
    EXPECT_TRUE(material->HasProperty("_Level"_s));
    EXPECT_FALSE(material->HasProperty("_Missing"_s));
    // An integer is stored as a float: setting 3 on the Float property _Level reads back as 3.0
    // through the native GetFloat.
    material->SetInt("_Level"_s, 3);
    const float asInt = static_cast<Kelto::Material*>(NativeOf(material.Get()))
                            ->GetFloat(ScriptShader::PropertyToID("_Level"_s));
    material->SetFloat("_Level"_s, 3.0f);
    EXPECT_EQ(asInt, 3.0f);
    material->set_color(Color(1, 0.5f, 0.25f, 1));
    // The colour accessor is a shorthand for the _Color property, so both ways of reading must
    // agree.
    EXPECT_EQ(material->GetColor("_Color"_s), material->get_color());
    EXPECT_EQ(material->get_color(), Color(1, 0.5f, 0.25f, 1));
    // A name maps to the same ID each time it is asked for, so scripts can look an ID up once and
    // keep it. A null name gives -1.
    EXPECT_EQ(ScriptShader::PropertyToID("_Color"_s), ScriptShader::PropertyToID("_Color"_s));
    EXPECT_EQ(ScriptShader::PropertyToID(nullptr), -1);
    // An unknown shader name gives null and raises nothing.
    EXPECT_FALSE(ScriptShader::Find("No Such Shader"_s));

    // The new material takes the values of its source along, here the colour set above.
    Ref<KeltoEngine::Material> copy = New<KeltoEngine::Material>(material);
    EXPECT_TRUE(copy);
    EXPECT_EQ(copy->get_color(), Color(1, 0.5f, 0.25f, 1));
    // Copying from a null material raises instead of producing an empty one.
    EXPECT_EQ(Raised([] { New<KeltoEngine::Material>(Ref<KeltoEngine::Material>()); }), "NullReferenceException: ");
}

TEST_F(RenderingApiTest, WholeLevelSetPixelsSizesAndRefusedLevels)
{
    Ref<ScriptTexture2D> texture = New<ScriptTexture2D>(4, 2, ScriptFormat::RGBA32, true);
    struct Case
    {
        int32_t level;
        const char* logged;
    };
    // The 4 x 2 texture has the levels 4 x 2, 2 x 1 and 1 x 1, numbered 0 to 2. Level 3 is
    // therefore one too many, and -1 is below the range.
    const Case cases[] = {{0, ""}, {1, ""}, {3, "Invalid mip level"}, {-1, "Invalid mip level"}};
    for (const Case& test : cases)
    {
        ConsoleCapture console;
        // Eight colours fill level 0 exactly. Level 1 needs just two, and a longer array is
        // accepted.
        auto colors = Array<Color>::New(8);
        for (int32_t i = 0; i < 8; ++i)
            colors[i] = Color(0, 1, 0, 1);
        texture->SetPixels(colors, test.level);
        EXPECT_EQ(console.Contains("Invalid mip level"), *test.logged != 0) << test.level << console.Text();
    }
    PixelImage level1;
    // Reads level 1 back from the native texture to show that the colours reached that level and
    // not level 0 alone.
    ASSERT_TRUE(static_cast<::Texture2D*>(NativeOf(texture.Get()))->GetPixelImage(level1, 0, 1));
    EXPECT_EQ(level1.GetWidth(), 2);
    EXPECT_EQ(level1.GetPixels()[1], 255); // green of the 2 x 1 level's first texel
}

TEST_F(RenderingApiTest, TexturePixelsNeedAReadableTexture)
{
    Ref<ScriptTexture2D> texture = New<ScriptTexture2D>(2, 2);
    texture->SetPixel(0, 0, Color(1, 0, 0, 1));
    // x = 3 is beyond the width of 2 and wraps: 3 mod 2 = 1.
    texture->SetPixel(3, 1, Color(0, 0, 1, 1)); // wraps to (1, 1)
    texture->Apply();
    EXPECT_EQ(texture->GetPixelBilinear(0, 0), Color(1, 0, 0, 1));
    // 0.5 times the width of 2 falls exactly on texel 1 in both directions, so the blue is read
    // without any blending from its neighbours.
    EXPECT_EQ(texture->GetPixelBilinear(0.5f, 0.5f), Color(0, 0, 1, 1));
    EXPECT_EQ(texture->get_width(), 2);
    // The refusal message quotes the texture's name.
    texture->set_name("Sky"_s);
    // The second argument gives up the readable copy, so from here on scripts can neither read nor
    // write the pixels.
    texture->Apply(false, true);
    const std::string refused = "KeltoException: Texture 'Sky' is not readable, the texture memory can not be "
                                "accessed from scripts. You can make the texture readable in the Texture Import "
                                "Settings.";
    EXPECT_EQ(Raised([&] { texture->GetPixelBilinear(0, 0); }), refused);
    EXPECT_EQ(Raised([&] { texture->SetPixel(0, 0, Color(1, 1, 1, 1)); }), refused);
    // Even a repeated Apply is refused, since there are no readable pixels left to upload.
    EXPECT_EQ(Raised([&] { texture->Apply(); }), refused);
    // Loading an image needs no readable texture: undecodable bytes give
    // the 8 x 8 error picture and still answer true.
    bool loaded = false;
    EXPECT_EQ(Raised([&] { loaded = texture->LoadImage(Array<uint8_t>::New(5)); }), "");
    EXPECT_TRUE(loaded);
    // The texture took on the size of the error picture; it was 2 x 2 before.
    EXPECT_EQ(texture->get_width(), 8);
}

TEST_F(RenderingApiTest, TextureCreationRefusesInvalidParameters)
{
    // Texture2D objects are counted before and after, to show that a refused creation leaves no
    // native texture behind.
    std::vector<int32_t> before;
    ::Object::FindInstanceIDsOfType(ClassID::Texture2D, &before, false);
    ConsoleCapture console;
    Ref<ScriptTexture2D> texture;
    // The width of 20000 is over the limit. The caller gets an exception, and the log gives the
    // reason.
    EXPECT_EQ(Raised([&] { texture = New<ScriptTexture2D>(20000, 4); }),
              "KeltoException: Failed to create texture because of invalid parameters.");
    EXPECT_TRUE(console.Contains("Texture has out of range width / height"));
    std::vector<int32_t> after;
    ::Object::FindInstanceIDsOfType(ClassID::Texture2D, &after, false);
    EXPECT_EQ(after.size(), before.size());
    // A size of zero is not an error, unlike one that is too large: the texture exists with a
    // width and height of 0.
    Ref<ScriptTexture2D> empty = New<ScriptTexture2D>(0, 0);
    EXPECT_TRUE(empty);
    EXPECT_EQ(empty->get_height(), 0);
    EXPECT_TRUE(ScriptTexture2D::get_whiteTexture());
}

// A plain TEST is enough, because BoneWeight is a value type and needs none of the fixture's
// objects.
TEST(BoneWeightTest, EqualityIsApproximateAndEqualsExact)
{
    BoneWeight zero{};
    EXPECT_EQ(zero.GetHashCode(), 0);
    struct Case
    {
        float weight0;
        int32_t index2;
        bool equalOperator;
        bool equals;
    };
    // Each row is compared with weight 0.5 and bone index 2. A weight that is off by a millionth
    // passes the == operator but not Equals; a different index or a clearly different weight fails
    // both.
    const Case cases[] = {
        {0.5f, 2, true, true},
        {0.5f + 1e-6f, 2, true, false},
        {0.5f, 3, false, false},
        {0.75f, 2, false, false},
    };
    BoneWeight base{};
    base.set_weight0(0.5f);
    base.set_boneIndex2(2);
    for (const Case& test : cases)
    {
        BoneWeight other{};
        other.set_weight0(test.weight0);
        other.set_boneIndex2(test.index2);
        EXPECT_EQ(base == other, test.equalOperator) << test.weight0 << " " << test.index2;
        EXPECT_EQ(base != other, !test.equalOperator);
        // Equals takes an object, so the value has to be boxed first.
        EXPECT_EQ(base.Equals(BoxValue(other)), test.equals);
    }
    // Equals checks the type as well: a Vector4 with 0.5 in its first component is still not a
    // BoneWeight.
    EXPECT_FALSE(base.Equals(BoxValue(Vector4(0.5f, 0, 0, 0))));
    // bone index 2 shifted right by 2, weight 0.5 (0x3F000000) left by 5.
    EXPECT_EQ(base.GetHashCode(), (2 >> 2) ^ int32_t(0x3F000000u << 5));
}

TEST_F(RenderingApiTest, AScriptSwitchesEmissionAndEmitsThroughTheEmitter)
{
    Kelto::GameObject& gameObject = MakeObject("sparks", {"Transform", "EllipsoidParticleEmitter"});
    auto* native = static_cast<::ParticleEmitter*>(ComponentOf(gameObject, ::ParticleEmitter::kClassID));
    // The rates are set on the native emitter, since the test reads them through the wrapper but
    // does not set them there.
    native->m_MinEmission = 2;
    native->m_MaxEmission = 6;
    Ref<KeltoEngine::ParticleEmitter> emitter = Wrap<KeltoEngine::ParticleEmitter>(native);
    // Turning emission off stops neither of the explicit Emit calls below, which still add
    // particles.
    emitter->set_emit(false);
    EXPECT_FALSE(native->GetEmit());
    EXPECT_EQ(emitter->get_minEmission(), 2.0f);
    EXPECT_EQ(emitter->get_maxEmission(), 6.0f);
    emitter->Emit(3);
    EXPECT_EQ(native->GetParticles().size(), 3u);
    emitter->Emit(-4); // nothing, rather than a wrapped count
    EXPECT_EQ(native->GetParticles().size(), 3u);
    emitter->Emit(); // a random count between the two rates
    // Three particles were there already and the call adds between 2 and 6, so the total lies
    // between 5 and 9.
    EXPECT_GE(native->GetParticles().size(), 5u);
    EXPECT_LE(native->GetParticles().size(), 9u);
    emitter->set_emit(true);
    EXPECT_TRUE(native->GetEmit());

    Kelto::DestroyObjectChecked(&gameObject, false);
    // The wrapper outlives the native emitter. Using it then raises, and so does calling through a
    // reference that was null from the start.
    EXPECT_EQ(Raised([&] { emitter->Emit(1); }).rfind("NullReferenceException", 0), 0u);
    EXPECT_EQ(Raised([&] { emitter->set_emit(false); }).rfind("NullReferenceException", 0), 0u);
    EXPECT_EQ(Raised([] { Ref<KeltoEngine::ParticleEmitter>()->get_maxEmission(); }).rfind("NullReferenceException", 0), 0u);
}

TEST_F(RenderingApiTest, SpriteValuesAndTightPacking)
{
    ::Sprite* native = KELTO_NEW(::Sprite, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    ::Object::AssignRuntimeInstanceID(native);
    // As with a hand-made shader, the sprite gets its instance ID first and its defaults next; the
    // values under test are set after that so the defaults cannot overwrite them.
    native->ResetToDefaults();
    native->SetRect(Rectf(2, 4, 32, 16));
    native->SetBorder(Vector4f(10, 20, 30, 40));
    native->SetPixelsToUnits(50);
    // The texture rectangle is kept in the render data, separate from the sprite's own rectangle,
    // so it has to be filled in by hand here.
    native->GetRenderData().textureRect = Rectf(2, 4, 32, 16);
    Ref<KeltoEngine::Sprite> sprite = Wrap<KeltoEngine::Sprite>(native);
    EXPECT_EQ(sprite->get_rect(), Rect(2, 4, 32, 16));
    EXPECT_EQ(sprite->get_border(), Vector4(10, 20, 30, 40));
    EXPECT_EQ(sprite->get_pixelsPerUnit(), 50.0f);
    EXPECT_EQ(sprite->get_textureRect(), Rect(2, 4, 32, 16));
    EXPECT_FALSE(sprite->get_texture());
    const Vector2 minSize = KeltoEngine::Sprites::DataUtility::GetMinSize(sprite);
    // The smallest size is what the borders need: 10 + 30 = 40 across and 20 + 40 = 60 down.
    EXPECT_EQ(minSize.x, 40.0f);
    EXPECT_EQ(minSize.y, 60.0f);
    // Without a texture there is no size to divide by, so the UVs cover the full 0 to 1 range.
    EXPECT_EQ(KeltoEngine::Sprites::DataUtility::GetOuterUV(sprite), Vector4(0, 0, 1, 1)) << "no texture";
    // A tightly packed sprite follows its outline and has no single rectangle in the texture, so
    // asking for one raises.
    native->GetRenderData().settingsRaw = kSpritePackingTight;
    EXPECT_EQ(Raised([&] { sprite->get_textureRect(); }),
              "KeltoException: Sprite is not rectangle-packed. TextureRect is invalid.");
    EXPECT_EQ(Raised([] { KeltoEngine::Sprites::DataUtility::GetPadding(nullptr); }), "NullReferenceException: ");
}

TEST_F(RenderingApiTest, TextMeshRebuildsOnlyForADifferentText)
{
    Kelto::GameObject& object = MakeObject("label", {"TextMesh"});
    auto& native = *static_cast<::TextMesh*>(ComponentOf(object, ClassID::TextMesh));
    Ref<KeltoEngine::TextMesh> text = Wrap<KeltoEngine::TextMesh>(&native);
    text->set_text("Score"_s);
    // Taken after the first text is set, so the rebuilds from creation and from that text do not
    // count below.
    const int32_t rebuilds = native.GetRebuildCount();
    EXPECT_EQ(native.GetText(), "Score");
    text->set_text("Score"_s);
    EXPECT_EQ(native.GetRebuildCount(), rebuilds);
    // A different text causes exactly one more rebuild.
    text->set_text("Score 2"_s);
    EXPECT_EQ(native.GetRebuildCount(), rebuilds + 1);
}

// What scripts can hand the internal calls: destroyed receivers raise
// NullReferenceException, null arrays count as empty, and arrays of the
// wrong length or blocks outside the texture are refused with a log.
TEST_F(RenderingApiTest, DestroyedNullAndShortArgumentsAreRefused)
{
    // The cases below share this mesh and texture and run in order, so the state checked after the
    // loop is the sum of them.
    Ref<KeltoEngine::Mesh> mesh = QuadMesh();
    Ref<ScriptTexture2D> texture = New<ScriptTexture2D>(4, 4);
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* logged;
    };
    // The quad has four vertices and one submesh, and the texture has 4 x 4 = 16 pixels. So 15
    // colours are one short, and a block 4 wide starting at x = 1 ends at 5, past the edge. A row
    // with an empty log text just has to raise nothing.
    const Case cases[] = {
        {"strip from null", [&] { mesh->SetTriangleStrip(nullptr, 0); }, ""},
        {"strip into a missing submesh", [&] { mesh->SetTriangleStrip(Ints({0, 1, 2}), 7);},
         "Failed setting triangles. Submesh index is out of bounds."},
        {"strip of a missing submesh", [&] { EXPECT_EQ(mesh->GetTriangleStrip(-1)->Length(), 0); },
         "Failed getting triangles. Submesh index is out of bounds."},
        {"short colours", [&] { mesh->set_colors(Array<Color>::New(2)); },
         "Mesh.colors is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."},
        {"null uv", [&] { mesh->set_uv(nullptr); }, ""},
        {"null pixels", [&] { texture->SetPixels(nullptr); }, "Array size must be at least width*height"},
        {"short pixels", [&] { texture->SetPixels(Array<Color>::New(15)); }, "Array size must be at least width*height"},
        {"block past the edge", [&] { texture->SetPixels(1, 1, 4, 4, Array<Color>::New(16), 0); },
         "Texture rectangle is out of bounds"},
        {"negative block", [&] { texture->SetPixels(0, 0, -2, 2, Array<Color>::New(16), 0); },
         "Width and height must be positive"},
        {"null image bytes", [&] { EXPECT_TRUE(texture->LoadImage(nullptr)); }, ""},
    };
    for (const Case& test : cases)
    {
        ConsoleCapture console;
        // Bad arguments are reported in the log and must not raise; exceptions are kept for
        // destroyed or null receivers.
        EXPECT_EQ(Raised(test.call), "") << test.what;
        if (*test.logged)
        {
            EXPECT_TRUE(console.Contains(test.logged)) << test.what << ": " << console.Text();
        }
    }
    // The first case emptied submesh 0, and the refused strip for submesh 7 did not touch it.
    EXPECT_EQ(mesh->get_triangles()->Length(), 0) << "a null strip is an empty one";
    EXPECT_EQ(mesh->get_colors()->Length(), 0);

    Kelto::GameObject& object = MakeObject("box", {"MeshFilter"});
    Ref<KeltoEngine::MeshFilter> filter = Wrap<KeltoEngine::MeshFilter>(ComponentOf(object, ClassID::MeshFilter));
    filter->set_mesh(mesh);
    // The filter hands back the very mesh it was given, and reading it makes no copy.
    EXPECT_TRUE(filter->get_sharedMesh() == mesh);
    KeltoEngine::Object::DestroyImmediate(mesh);
    KeltoEngine::Object::DestroyImmediate(texture);
    // Passing a destroyed object as an argument is accepted and treated as null, whereas calling a
    // method on it raises, as shown below.
    filter->set_mesh(mesh);
    EXPECT_FALSE(filter->get_sharedMesh()) << "a destroyed mesh clears the filter";
    // The tail of the message is shared; the type name is put in front of it, Mesh or Texture2D.
    const std::string destroyed = "' has been destroyed, but a script still uses it: test the reference "
                                  "(if (target)) before using it, or keep the object alive.";
    // set_normals(nullptr) shows that the receiver is checked: on a living mesh a null array would
    // merely count as empty.
    for (auto call : std::initializer_list<std::function<void()>>{
             [&] { mesh->get_vertices(); }, [&] { mesh->set_normals(nullptr); }, [&] { mesh->GetTriangleStrip(0); }})
        EXPECT_EQ(Raised(call), "NullReferenceException: The object of type 'Mesh" + destroyed);
    // A full array of 16 colours rules out the length as the cause, leaving the destroyed texture.
    for (auto call : std::initializer_list<std::function<void()>>{
             [&] { texture->get_width(); }, [&] { texture->SetPixels(Array<Color>::New(16)); }})
        EXPECT_EQ(Raised(call), "NullReferenceException: The object of type 'Texture2D" + destroyed);
}

TEST_F(RenderingApiTest, DrawTextureWithoutATextureLogsAndDrawsNothing)
{
    // The braces set every field to zero, so the texture starts as null.
    KeltoEngine::InternalDrawTextureArguments arguments{};
    arguments.screenRect = Rect(0, 0, 10, 10);
    arguments.sourceRect = Rect(0, 0, 1, 1);
    ConsoleCapture console;
    KeltoEngine::Graphics::DrawTexture(arguments);
    EXPECT_TRUE(console.Contains("DrawGUITexture: texture is null")) << console.Text();
    // An empty texture with borders wider than itself draws without faults.
    Ref<ScriptTexture2D> empty = New<ScriptTexture2D>(0, 0);
    // The arguments hold a plain pointer, so the reference in empty has to stay in scope until the
    // draw is done.
    arguments.texture = empty.Get();
    // The borders are absurd on purpose: one far wider than the 0 x 0 texture, the other negative.
    arguments.leftBorder = 100000;
    arguments.rightBorder = -5;
    KeltoEngine::Graphics::DrawTexture(arguments);
    // The count is still 1 from the first draw: an empty texture is not a null one and logs no
    // such message.
    EXPECT_EQ(console.Count("DrawGUITexture: texture is null"), 1);
}

