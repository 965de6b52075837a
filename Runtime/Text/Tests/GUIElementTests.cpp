// The GUI layer's registry, drawing order and hit tests; GUI text and GUI
// texture placement on a 1024 × 768 window.
#include "Runtime/Text/Tests/TextComponentTestFixture.h"

#include "Runtime/Text/CachedTextMesh.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUILayer.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullBuffers.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"


namespace
{
// Builds a shader from source text at run time, so the tests need no asset. The object gets its
// instance ID and default state before the text is set.
Shader* NewGUITestShader(const char* text)
{
    Shader* shader = KELTO_NEW(Shader, kMemBaseObject)(kMemShader, kRegisterNow);
    Object::AssignRuntimeInstanceID(shader);
    shader->ResetToDefaults();
    shader->SetScript(text);
    return shader;
}

// Multiplies the texture by the vertex colour and ignores depth, so boxes appear in the order they
// are drawn. The tests look up the texture by the property name declared here.
const char* const kGUITextureTestShader =
    "Shader \"T\" { Properties { _MainTex (\"T\", Any) = \"white\" {} } SubShader { Pass { "
    "ZTest Always SetTexture [_MainTex] { combine texture * primary } } } }";

// Position, colour and texture coordinates of a drawn GUI texture vertex.
struct DrawnGUIVertex
{
    // The recorded bytes are read back as this struct, so field order and sizes must match the
    // vertex format of the draw: 12 bytes of position, 4 of colour and 8 of texture coordinates,
    // 24 in all.
    Vector3f position;
    Color32 color;
    Vector2f uv;
};

// Reads the vertices back from the null device's dynamic buffer. It has to be called right after
// the draw of interest, before another draw supplies vertices of its own.
std::vector<DrawnGUIVertex> DrawnGUIVertices(RecordingNullGfxDevice& device)
{
    return device.GetNullDynamicVBO().GetDrawnVerticesAs<DrawnGUIVertex>();
}

// One camera with a GUI layer looks at the whole window. Tests either render through the layer,
// which also brings its registry up to date, or call RenderGUIElement on a single element, which
// needs no registry.
class GUIElementTest : public TextComponentTest
{
protected:
    void SetUp() override
    {
        TextComponentTest::SetUp();
        // With this window, a transform position of 0.5, 0.5 lands on pixel (512, 384), a figure
        // many expected values below build on.
        GetRenderManager().SetWindowRect(Rectf(0, 0, 1024, 768));
        Kelto::GameObject* cameraObject = Kelto::CreateGameObject("camera", {"Transform", "Camera", "GUILayer"});
        m_Camera = cameraObject->QueryComponent<Camera>();
        m_Layer = cameraObject->QueryComponent<GUILayer>();
    }

    // The pixels are never filled in, as the tests look only at size and identity.
    Texture2D* NewTexture(int size)
    {
        Texture2D* texture = NewTexture2DFromCode(AwakeMode(4), kMemBaseObject);
        texture->InitStorage(size, size, kTexFormatRGBA32, 0, 1, 0);
        return texture;
    }

    // A GUI texture with scale 0 covering (x, y, w, h) pixels of the window, at local z.
    GUITexture* NewBox(float x, float y, float w, float h, float z, int32_t layer = 0)
    {
        Kelto::GameObject* object = Kelto::CreateGameObject("box", {"Transform", "GUITexture"});
        object->SetLayer(layer);
        // With no scale and a position of 0, 0, the pixel inset alone decides the rectangle, so
        // its numbers are window pixels. Only z is left to the transform, where it sets the
        // drawing order.
        object->GetTransform()->SetLocalScale(Vector3f(0, 0, 0));
        object->GetTransform()->SetLocalPosition(Vector3f(0, 0, z));
        auto* box = object->QueryComponent<GUITexture>();
        box->SetPixelInset(Rectf(x, y, w, h));
        // Each box gets a texture of its own, so changing one box's texture cannot affect another.
        box->SetTexture(NewTexture(4));
        return box;
    }

    Camera* m_Camera = nullptr;
    GUILayer* m_Layer = nullptr;
};

TEST_F(GUIElementTest, HitTestsSeeTheRegistryOfTheLastRender)
{
    // The first two boxes overlap between 150 and 200 on both axes, the next two coincide in place
    // and z, and the last is the only one on layer 2.
    GUITexture* low = NewBox(100, 100, 100, 100, 1);
    GUITexture* high = NewBox(150, 150, 100, 100, 2);
    GUITexture* equalA = NewBox(400, 400, 50, 50, 5);
    GUITexture* equalB = NewBox(400, 400, 50, 50, 5);
    GUITexture* ignored = NewBox(600, 100, 50, 50, 9, 2);
    EXPECT_EQ(m_Layer->HitTest(Vector3f(120, 120, 0)), nullptr) << "nothing registered before the first render";
    // Elements enabled since the previous render join the registry here, so from this point hit
    // tests can find them.
    m_Layer->RenderGUILayer();
    EXPECT_FLOAT_EQ(GetLastGUITextureChunk().minX, 600) << "the highest z draws last, layer 2 included";
    // The point (160, 160) lies in both overlapping boxes and goes to the higher z. Left and
    // bottom edges belong to a box, right and top edges do not: x 199 hits the box spanning 100 to
    // 200, and x 200 misses it. Between equal z, the lower instance ID wins.
    const struct
    {
        float x, y;
        GUITexture* expected;
    } kCases[] = {
        {120, 120, low},   {160, 160, high}, {199, 120, low},      {200, 120, nullptr}, // right edge: out
        {100, 100, low},   {120, 200, nullptr},                                       // top edge: out
        {420, 420, equalA->GetInstanceID() < equalB->GetInstanceID() ? equalA : equalB}, {610, 110, nullptr},           // layer 2 is never hit
        {-1, 10, nullptr}, {1024, 10, nullptr},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(m_Layer->HitTest(Vector3f(c.x, c.y, 0)), c.expected) << c.x << ", " << c.y;
    (void)ignored;

    high->SetEnabled(false);
    EXPECT_EQ(m_Layer->HitTest(Vector3f(160, 160, 0)), high) << "removal waits for the next render";
    m_Layer->RenderGUILayer();
    // With the upper box gone from the registry, the same point falls through to the one beneath
    // it.
    EXPECT_EQ(m_Layer->HitTest(Vector3f(160, 160, 0)), low);
}

TEST_F(GUIElementTest, HitTestsTakeThePointInTheCamerasOwnPixels)
{
    // The camera covers the window's top-right quarter: (512, 384, 512, 384).
    m_Camera->SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    // In window pixels this box spans 512 + 10 to 512 + 60 across and 384 + 10 to 384 + 60 up, so
    // 522 to 572 and 394 to 444.
    GUITexture* box = NewBox(10, 10, 50, 50, 1);
    m_Layer->RenderGUILayer();
    // The point (522, 394) is exactly the box's lower left corner and counts as inside. The point
    // (30, 30) would hit if the inset were measured from the window's corner, but it lies outside
    // the camera's quarter.
    const struct
    {
        float x, y;
        GUITexture* expected;
    } kCases[] = {
        {565, 400, box}, {522, 394, box}, {520, 400, nullptr}, {575, 400, nullptr}, {30, 30, nullptr},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(m_Layer->HitTest(Vector3f(c.x, c.y, 0)), c.expected) << c.x << ", " << c.y;
}

TEST_F(GUIElementTest, EnabledAndDisabledBeforeARenderStaysOut)
{
    GUITexture* box = NewBox(0, 0, 10, 10, 0);
    box->SetEnabled(false);
    // Queues another registration while the earlier changes are still waiting. The final disable
    // must cancel it, or the render would register a disabled element.
    box->SetEnabled(true);
    box->SetEnabled(false);
    m_Layer->RenderGUILayer();
    EXPECT_EQ(m_Layer->HitTest(Vector3f(5, 5, 0)), nullptr);
}

TEST_F(GUIElementTest, GUITextureCoversItsInsetAroundThePosition)
{
    Kelto::GameObject* object = Kelto::CreateGameObject("box", {"Transform", "GUITexture"});
    object->GetTransform()->SetLocalScale(Vector3f(0, 0, 0));
    object->GetTransform()->SetLocalPosition(Vector3f(0.5f, 0.5f, 0));
    auto* box = object->QueryComponent<GUITexture>();
    // The inset is measured from the position, so -32 and a size of 64 centre the box on (512,
    // 384): it starts at 512 - 32 = 480 and 384 - 32 = 352.
    box->SetPixelInset(Rectf(-32, -32, 64, 64));
    box->SetTexture(NewTexture(32));
    EXPECT_EQ(box->GetScreenRect(Rectf(0, 0, 1024, 768)), Rectf(480, 352, 64, 64));

    // Borders on all four sides cut the box into 3 × 3 parts. That takes a 4 × 4 grid of vertices,
    // 16 in total, and nine quads of 6 indices, 54 in total.
    box->SetBorders(8, 8, 8, 8);
    box->RenderGUIElement(Rectf(0, 0, 1024, 768));
    EXPECT_EQ(GetLastGUITextureChunk().vertexCount, 16);
    EXPECT_EQ(GetLastGUITextureChunk().indexCount, 54);
    EXPECT_FLOAT_EQ(GetLastGUITextureChunk().minX, 480);
    // The top edge is 352 + 64 = 416.
    EXPECT_FLOAT_EQ(GetLastGUITextureChunk().maxY, 416);
}

TEST_F(GUIElementTest, GUITextureRebuildsForColourAndTextureSize)
{
    GUITexture* box = NewBox(0, 0, 10, 10, 0);
    // Creating the box has already caused builds, so only differences from this count matter.
    const int32_t builds = box->GetBuildCount();
    box->SetPixelInset(Rectf(1, 1, 5, 5));
    EXPECT_EQ(box->GetBuildCount(), builds);
    // A colour change rebuilds at once, with no render in between, unlike the inset change above.
    box->SetColor(ColorRGBA(1, 0, 0, 1));
    EXPECT_EQ(box->GetBuildCount(), builds + 1);
    // The texture changes size in place and the element is not told. It finds out while rendering,
    // and the second render below shows that it remembers the new size.
    static_cast<Texture2D*>(box->GetTexture())->InitStorage(8, 8, kTexFormatRGBA32, 0, 1, 0);
    box->RenderGUIElement(Rectf(0, 0, 1024, 768));
    EXPECT_EQ(box->GetBuildCount(), builds + 2) << "another texture size rebuilds on the next render";
    box->RenderGUIElement(Rectf(0, 0, 1024, 768));
    EXPECT_EQ(box->GetBuildCount(), builds + 2);
}

TEST_F(GUIElementTest, GUITexturesDrawWithSheetsOfTheirOwn)
{
    // Installed before the boxes are made, so that they have a shader to build their property
    // sheets for.
    GUITexture::SetSharedShader(NewGUITestShader(kGUITextureTestShader));
    const int32_t savedNpot = g_GraphicsCaps.npotSupport;
    g_GraphicsCaps.npotSupport = 0; // a 6 × 4 image is uploaded padded to 8 × 4
    Texture2D* padded = NewTexture2DFromCode(AwakeMode(4), kMemBaseObject);
    padded->InitStorage(6, 4, kTexFormatRGBA32, 0, 1, 0);
    GUITexture* a = NewBox(0, 0, 10, 10, 0);
    GUITexture* b = NewBox(20, 0, 10, 10, 1);
    b->SetTexture(padded);
    const int mainTex = FastPropertyName("_MainTex").index;
    ASSERT_NE(a->GetPropertySheet(), nullptr);
    ASSERT_NE(b->GetPropertySheet(), nullptr);
    EXPECT_EQ(a->GetPropertySheet()->GetTexEnv(mainTex)->GetTexture(), a->GetTexture());
    // A padded texture is bound under a separate ID, so the sheet has to carry that one rather
    // than the texture's usual ID.
    EXPECT_EQ(b->GetPropertySheet()->GetTexEnv(mainTex)->GetTextureID(), padded->GetPaddedTextureID());
    const Vector4f scaleA = a->GetPropertySheet()->GetVector(FastPropertyName("_MainTex_ST").index);
    const Vector4f scaleB = b->GetPropertySheet()->GetVector(FastPropertyName("_MainTex_ST").index);
    // The scale and offset for the texture coordinates are 1 and 0 when the image fills its whole
    // texture. For the padded one, x is 6 / 8 = 0.75 and y is 4 / 4 = 1.
    EXPECT_EQ(scaleA, Vector4f(1, 1, 0, 0));
    EXPECT_EQ(scaleB, Vector4f(0.75f, 1, 0, 0)) << "the image fills 6 of the 8 padded columns";

    const Shadewright::PropertySheet* before = a->GetPropertySheet();
    a->SetPixelInset(Rectf(0, 0, 12, 12));
    EXPECT_EQ(a->GetPropertySheet(), before) << "the inset does not rebuild";
    Device().ClearCalls();
    m_Layer->RenderGUILayer();
    // Each box has its own sheet, so the two cannot share a draw call.
    EXPECT_EQ(Device().CountCalls("DrawChunk"), 2) << Device().GetCallsText();
    // The shared shader and the capability flag outlive this test, so both are put back for the
    // tests that follow.
    GUITexture::SetSharedShader(nullptr);
    g_GraphicsCaps.npotSupport = savedNpot;
}

TEST_F(GUIElementTest, NineSliceBordersKeepTheirPixelsAtAnySize)
{
    // Guards the cast in the vertex helper: any compiler padding in the struct would shift every
    // vertex after the first.
    static_assert(sizeof(DrawnGUIVertex) == 24);
    GUITexture::SetSharedShader(NewGUITestShader(kGUITextureTestShader));
    Kelto::GameObject* object = Kelto::CreateGameObject("box", {"Transform", "GUITexture"});
    object->GetTransform()->SetLocalScale(Vector3f(0, 0, 0));
    auto* box = object->QueryComponent<GUITexture>();
    box->SetTexture(NewTexture(32));
    box->SetBorders(8, 8, 8, 8);
    // One box is larger than the texture and one is much larger still, so only the middle part may
    // stretch.
    for (const float size : {64.0f, 200.0f})
    {
        box->SetPixelInset(Rectf(10, 20, size, size));
        box->RenderGUIElement(Rectf(0, 0, 1024, 768));
        const std::vector<DrawnGUIVertex> v = DrawnGUIVertices(Device());
        ASSERT_EQ(v.size(), 16u) << size;
        // The borders stay 8 pixels wide whatever the size: for 64 the columns are 10, 18, 66 and
        // 74, for 200 they are 10, 18, 202 and 210.
        const float xs[4] = {10, 18, 10 + size - 8, 10 + size};
        const float ys[4] = {20, 28, 20 + size - 8, 20 + size};
        // The texture is 32 wide, so the borders end at 8 / 32 = 0.25 and begin again at 24 / 32 =
        // 0.75.
        const float uvs[4] = {0, 0.25f, 0.75f, 1};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
            {
                // Vertices come row by row, starting with the row of lowest y, four to a row.
                const DrawnGUIVertex& vertex = v[size_t(4 * row + column)];
                EXPECT_EQ(vertex.position, Vector3f(xs[column], ys[row], 0)) << size << " " << row << column;
                EXPECT_EQ(vertex.uv, Vector2f(uvs[column], uvs[row])) << size << " " << row << column;
                // This is the colour of an element whose colour was never set.
                EXPECT_EQ(vertex.color, Color32(128, 128, 128, 128));
            }
    }
    // DrawGUITexture: y grows down from the rectangle's top; four vertices from the source rectangle.
    DrawGUITexture(Rectf(10, 20, 30, 40), box->GetTexture(), Rectf(0.5f, 0, 0.5f, 1), 0, 0, 0, 0,
                   Color32(1, 2, 3, 4), nullptr);
    const std::vector<DrawnGUIVertex> quad = DrawnGUIVertices(Device());
    ASSERT_EQ(quad.size(), 4u);
    // The first vertex has v = 0 and is the lower left corner, which with y growing down is at 20
    // + 40 = 60. The last is the upper right corner at (10 + 30, 20), with v = 1. The source
    // rectangle starts at u = 0.5, so only the right half of the texture is shown.
    EXPECT_EQ(quad[0].position, Vector3f(10, 60, 0));
    EXPECT_EQ(quad[3].position, Vector3f(40, 20, 0));
    EXPECT_EQ(quad[0].uv, Vector2f(0.5f, 0));
    EXPECT_EQ(quad[3].uv, Vector2f(1, 1));
    EXPECT_EQ(quad[3].color, Color32(1, 2, 3, 4));
    GUITexture::SetSharedShader(nullptr);
}

TEST_F(GUIElementTest, DrawGUITextureQuadsAndTheNullTexture)
{
    Texture2D* texture = NewTexture(32);
    DrawGUITexture(Rectf(10, 20, 30, 40), texture, Color32(128, 128, 128, 128), nullptr);
    EXPECT_EQ(GetLastGUITextureChunk().vertexCount, 4);
    EXPECT_EQ(GetLastGUITextureChunk().indexCount, 6);
    // Borders turn the single quad of 4 vertices into the nine-part grid of 16.
    DrawGUITexture(Rectf(10, 20, 30, 40), texture, 4, 4, 4, 4, Color32(128, 128, 128, 128), nullptr);
    EXPECT_EQ(GetLastGUITextureChunk().vertexCount, 16);
    ConsoleCapture console;
    // A null texture is reported once in the console and the call returns normally.
    DrawGUITexture(Rectf(10, 20, 30, 40), nullptr, Color32(128, 128, 128, 128), nullptr);
    EXPECT_EQ(console.Count("DrawGUITexture: texture is null"), 1);
}

TEST_F(GUIElementTest, GUITextRectanglesFollowPositionAnchorAndOffset)
{
    Font* font = NewLayoutTestFont(); // letters 10 wide, lines 10 high
    Kelto::GameObject* object = Kelto::CreateGameObject("label", {"Transform", "GUIText"});
    object->GetTransform()->SetLocalPosition(Vector3f(0.5f, 0.5f, 0));
    auto* label = object->QueryComponent<GUIText>();
    label->SetFont(font);
    const Rectf camera(0, 0, 1024, 768);
    // Empty text gives a rectangle of zeros, not an empty one at the label's position.
    EXPECT_EQ(label->GetScreenRect(camera), Rectf(0, 0, 0, 0)) << "empty text";
    label->SetText("abcd");
    label->SetPixelOffset(Vector2f(0.25f, 0));
    EXPECT_EQ(label->GetScreenRect(camera), Rectf(512, 374, 40, 10)) << "hangs below its position from x 512";
    // Anchor 4 centres the block on the position: 512 - 40 / 2 = 492 and 384 - 10 / 2 = 379.
    label->SetAnchor(4);
    label->SetPixelOffset(Vector2f(0, 0));
    EXPECT_EQ(label->GetScreenRect(camera), Rectf(492, 379, 40, 10)) << "centred, positive height";
    label->SetAlignment(2);
    EXPECT_EQ(label->GetScreenRect(camera), Rectf(492, 379, 40, 10)) << "alignment does not move the rectangle";
}

TEST_F(GUIElementTest, PixelCorrectGUITextDrawsFromWholePixels)
{
    Kelto::GameObject* object = Kelto::CreateGameObject("label", {"Transform", "GUIText"});
    object->GetTransform()->SetLocalPosition(Vector3f(0.5f, 0.5f, 0));
    auto* label = object->QueryComponent<GUIText>();
    label->SetFont(NewLayoutTestFont()); // letters 10 wide: "abcd" is 40
    // A material of its own lets the label draw without depending on a default one; the shader's
    // single empty pass yields one draw.
    label->SetMaterial(Kelto::Material::CreateMaterial(*NewGUITestShader("Shader \"T\" { SubShader { Pass { } } }"), 0));
    label->SetText("abcd");
    label->SetPixelOffset(Vector2f(0.25f, 0));
    // The view matrix of the draw: x from floor(512.25 + 0.5), y 384 flipped; alignment 2 adds the block width.
    for (const auto& [alignment, x] : {std::pair<int16_t, float>{0, 512}, {2, 552}})
    {
        label->SetAlignment(alignment);
        Device().ClearCalls();
        label->RenderGUIElement(Rectf(0, 0, 1024, 768));
        const std::vector<std::string> calls = Device().GetCalls();
        // Keeps the last view matrix set before the text is drawn. The search stops at the draw,
        // since a matrix set afterwards would not have affected it.
        std::string view;
        for (const std::string& call : calls)
        {
            if (call.rfind("SetViewMatrix", 0) == 0)
                view = call;
            if (call.rfind("DrawChunk", 0) == 0)
                break;
        }
        ASSERT_EQ(Device().CountCalls("DrawChunk"), 1) << Device().GetCallsText();
        Matrix4x4f expected;
        expected.SetIdentity();
        // Text is laid out with y growing down, so the matrix mirrors y before moving it to the
        // position.
        expected.Get(1, 1) = -1;
        expected.SetPosition(Vector3f(x, 384, 0));
        // Sending the expected matrix through the same device records it in the same text form, so
        // the two calls can be compared as strings. This must follow the draw count above and the
        // copying of the calls.
        Device().SetViewMatrix(expected);
        EXPECT_EQ(view, Device().GetCalls().back()) << "alignment " << alignment;
    }
}

TEST_F(GUIElementTest, GUITextWithoutAnyFontReportsTheMissingDefault)
{
    // The label is given no font, so the lookup falls back to the default font, which cannot be
    // loaded here.
    Kelto::GameObject* object = Kelto::CreateGameObject("label", {"Transform", "GUIText"});
    auto* label = object->QueryComponent<GUIText>();
    label->SetText("abc");
    ConsoleCapture console;
    Font* font = nullptr;
    Kelto::Material* material = nullptr;
    EXPECT_FALSE(label->GetFontAndMaterial(font, material));
    // Counted before the render below, which may look for the font again and report it a second
    // time.
    EXPECT_EQ(console.Count("Couldn't load default font!"), 1);
    label->RenderGUIElement(Rectf(0, 0, 1024, 768)); // draws nothing, no crash

    // A font without a material of the element's own: the font's default material.
    Font* labelFont = NewLayoutTestFont();
    // Belongs to the font, not the label, so getting it back proves that the lookup went on to the
    // font after finding no material on the element.
    Kelto::Material* fontMaterial =
        Kelto::Material::CreateMaterial(*NewGUITestShader("Shader \"T\" { SubShader { Pass { } } }"), 0);
    labelFont->SetDefaultMaterial(PPtr<Kelto::Material>(fontMaterial));
    label->SetFont(labelFont);
    ASSERT_TRUE(label->GetFontAndMaterial(font, material));
    EXPECT_EQ(font, labelFont);
    EXPECT_EQ(material, fontMaterial);
}
} // namespace
