// Text generation, fonts, GUI elements and gradients through their managed
// classes, checked against the engine's own layout, hit tests and gradient
// evaluation.
#include "ScriptingApi/Rendering/Tests/RenderingApiTestFixture.h"

#include "ScriptingApi/Rendering/Camera.h"
#include "Platform/Aotrun/Aotrun.h"
#include "ScriptingApi/Rendering/Gradient.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/Font.h"
#include "ScriptingApi/Text/GUIElement.h"
#include "ScriptingApi/Text/TextGenerator.h"

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/OptimizedGradient.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontServices.h"
#include "Runtime/Scripting/RenderingBindings/FontScriptingNotification.h"
#include "Runtime/Scripting/ScriptingNativePointer.h"
#include "Runtime/Text/GUILayer.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/NativeTextGenerator.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"
#include "Runtime/Text/Testing/TextTestSupport.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace Aotrun;
using KeltoEngine::Color;
using KeltoEngine::Rect;
using ScriptSettings = KeltoEngine::TextGenerationSettings;
using KeltoEngine::TextGenerator;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;
using ScriptFont = KeltoEngine::Font;

namespace
{
// Upper left, no wrapping limits of its own: a box width x height.
ScriptSettings TextSettingsFor(Ref<ScriptFont> font, float width, float height)
{
    // Zeroes the fields not set below, so fontSize, textAnchor and the overflow modes start at 0
    // and bestFit at false. The best fit limits matter once a test sets bestFit.
    ScriptSettings s{};
    s.font = font;
    s.color = Color(1, 1, 1, 1);
    s.lineSpacing = 1;
    s.richText = true;
    s.scaleFactor = 1;
    s.bestFitMinSize = 10;
    s.bestFitMaxSize = 40;
    s.extents = Vector2(width, height);
    s.pivot = Vector2(0, 1);
    return s;
}

// The same settings as the engine takes them.
::TextGenerationSettings EngineSettingsFor(Font* font, const char* text, const ScriptSettings& s)
{
    ::TextGenerationSettings e;
    // Copied by hand because names and types differ between the records: bestFit becomes
    // resizeTextForBestFit, and the style and anchor enums become integers. The colour and
    // generateOutOfBounds are not passed on. The font is an argument because the script record
    // holds its wrapper and not the engine object.
    e.text = text;
    e.font = font;
    e.fontSize = s.fontSize;
    e.scaleFactor = s.scaleFactor;
    e.lineSpacing = s.lineSpacing;
    e.fontStyle = int32_t(s.fontStyle);
    e.richText = s.richText;
    e.resizeTextForBestFit = s.bestFit;
    e.resizeTextMinSize = s.bestFitMinSize;
    e.resizeTextMaxSize = s.bestFitMaxSize;
    e.verticalOverflow = s.verticalOverflow;
    e.horizontalOverflow = s.horizontalOverflow;
    e.updateBounds = s.updateBounds;
    e.anchor = int32_t(s.textAnchor);
    e.extents = Vector2f(s.extents.x, s.extents.y);
    e.pivot = Vector2f(s.pivot.x, s.pivot.y);
    return e;
}

// Compares the two lists byte for byte, which needs Record to match the element layout of the
// script list. The count is checked first, so memcmp stays within both buffers, and an empty list
// skips memcmp, where data() may be null.
template<class Record, class List>
bool SameRecords(const DynamicArray<Record>& expected, List& list)
{
    return list->get_Count() == int32_t(expected.size()) &&
           (expected.size() == 0 || std::memcmp(list->Data(), expected.data(), sizeof(Record) * expected.size()) == 0);
}

// Frees an object's native data at the end of a test, as its finaliser would
// (the tests end before a collection runs finalisers).
class NativeDataRelease
{
public:
    // Holds a bare pointer and no reference, so declare it after the Ref it guards: locals are
    // destroyed in reverse order, and the release then runs while the object is still held. call
    // must name an internal function that takes just the object.
    NativeDataRelease(System::Object* object, const char* call) : m_Object(object), m_Call(call) {}
    ~NativeDataRelease()
    {
        // The name is looked up at the time of release. Tests that call Dispose themselves come
        // through here afterwards, when m_Ptr is already null, so the function has to accept that.
        reinterpret_cast<void (*)(System::Object*)>(const_cast<void*>(aotrun_resolve_internal_call(m_Call)))(m_Object);
    }
    NativeDataRelease(const NativeDataRelease&) = delete;
    NativeDataRelease& operator=(const NativeDataRelease&) = delete;

private:
    System::Object* m_Object;
    const char* m_Call;
};

// Keeps the engine side of the fonts it makes, so a test can hand the script object to the
// generator and the native pointer to NativeTextGenerator. A further call makes a new font and
// overwrites the pointer.
class TextApiTest : public RenderingApiTest
{
protected:
    Ref<ScriptFont> LayoutFont() { return Wrap<ScriptFont>(m_LayoutFont = NewLayoutTestFont()); }
    Ref<ScriptFont> DynamicFont()
    {
        m_DynamicFont = NewDynamicFont(kLiberationSansRegularPath, 16);
        m_DynamicFont->SetLineSpacing(18.4f);
        return Wrap<ScriptFont>(m_DynamicFont);
    }

    Font* m_LayoutFont = nullptr;
    Font* m_DynamicFont = nullptr;
};
} // namespace

TEST_F(TextApiTest, EqualSettingsReturnTheCachedResultWithoutALayout)
{
    Ref<TextGenerator> generator = New<TextGenerator>();
    NativeDataRelease releaseGenerator(generator.Get(), "KeltoEngine.TextGenerator::Dispose_cpp");
    // A static font drops size overrides with a warning on every layout, so
    // each warning counts one engine generation.
    ScriptSettings s = TextSettingsFor(LayoutFont(), 200, 50);
    s.fontSize = 12;
    ConsoleCapture console;
    const char kWarning[] = "only supported for dynamic fonts";
    EXPECT_TRUE(generator->Populate("ab"_s, s));
    EXPECT_EQ(console.Count(kWarning), 1);

    // Each change is applied on top of the earlier ones, so the order of the rows matters. Colours
    // are compared as bytes: 0.5 * 255 = 127.5 and 0.501 * 255 = 127.755 both truncate to 127 and
    // hit the cache, while alpha 0.999 * 255 = 254.745 gives 254 in place of 255 and lays out.
    const struct
    {
        const char* what;
        void (*change)(ScriptSettings&);
        bool laysOut;
    } kCases[] = {
        {"same settings", [](ScriptSettings&) {}, false},
        {"generateOutOfBounds only", [](ScriptSettings& t) { t.generateOutOfBounds = true; }, false},
        {"colour within one byte", [](ScriptSettings& t) { t.color = Color(0.5f, 0.5f, 0.5f, 1); }, true},
        {"0.501 truncates to the same byte", [](ScriptSettings& t) { t.color = Color(0.501f, 0.5f, 0.5f, 1); },
         false},
        {"alpha 0.999 is byte 254", [](ScriptSettings& t) { t.color = Color(0.501f, 0.5f, 0.5f, 0.999f); }, true},
        {"extents", [](ScriptSettings& t) { t.extents = Vector2(150, 50); }, true},
        {"anchor", [](ScriptSettings& t) { t.textAnchor = KeltoEngine::TextAnchor::MiddleCenter; }, true},
        {"line spacing", [](ScriptSettings& t) { t.lineSpacing = 2; }, true},
    };
    for (const auto& c : kCases)
    {
        console.Clear();
        c.change(s);
        generator->Populate("ab"_s, s);
        EXPECT_EQ(console.Count(kWarning), c.laysOut ? 1 : 0) << c.what;
    }
    console.Clear();
    generator->Populate("abc"_s, s);
    EXPECT_EQ(console.Count(kWarning), 1) << "a changed text lays out again";
    console.Clear();
    // Text and settings repeat the previous call, which without Invalidate would be answered from
    // the cache.
    generator->Invalidate();
    generator->Populate("abc"_s, s);
    EXPECT_EQ(console.Count(kWarning), 1) << "an invalidated generator lays out again";
}

TEST_F(TextApiTest, FontTextureRebuildReachesListenersAndLaysOutAgain)
{
    Ref<ScriptFont> font = DynamicFont();
    EXPECT_TRUE(font->get_dynamic());
    EXPECT_EQ(font->get_fontSize(), 16);
    EXPECT_TRUE(font->HasCharacter(u'A'));
    EXPECT_FALSE(font->HasCharacter(u'\x10'));
    EXPECT_FALSE(LayoutFont()->get_dynamic());
    EXPECT_FALSE(font->get_material()) << "a font made in code has no material";
    Kelto::Material* material = Kelto::Material::CreateObjectFromCode();
    m_DynamicFont->SetDefaultMaterial(PPtr<Kelto::Material>(material));
    EXPECT_EQ(NativeOf(font->get_material().Get()), material);

    Ref<TextGenerator> generator = New<TextGenerator>();
    NativeDataRelease releaseGenerator(generator.Get(), "KeltoEngine.TextGenerator::Dispose_cpp");
    const ScriptSettings s = TextSettingsFor(font, 300, 60);
    ASSERT_TRUE(generator->Populate("Rebuilt"_s, s));
    // The list's change counter. Reading it here, after get_vertices has fetched, gives the base
    // for the +1 below.
    const int32_t revision = generator->get_vertices()->_version;

    // As the UI text does: the rebuilt font's generators forget their cache.
    int32_t calls = 0;
    Ref<ScriptFont> seen;
    // The lambda refers to locals of this test, so the handler must not stay on the static event
    // after they are gone.
    auto handler = System::Action<Ref<ScriptFont>>::FromLambda([&](Ref<ScriptFont> rebuilt) {
        ++calls;
        seen = rebuilt;
        generator->Invalidate();
    });
    ScriptFont::add_textureRebuilt(handler);
    FontServices services = GetFontServices();
    // One entry of the service table is swapped so that the engine's notice goes to the managed
    // event; the untouched copy is put back at the end, since the table is shared beyond this
    // test.
    const FontServices saved = services;
    services.invokeTextureRebuilt = &InvokeManagedFontTextureRebuilt;
    SetFontServices(services);
    m_DynamicFont->InvokeTextureRebuilt();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(seen == font);
    ASSERT_TRUE(generator->Populate("Rebuilt"_s, s));
    // Same text and settings as before, so one more fetch shows that the handler's Invalidate
    // forced a new layout. A step of exactly one also shows that the list was filled once.
    EXPECT_EQ(generator->get_vertices()->_version, revision + 1) << "laid out and fetched again";

    // Has to be the same delegate that was added; the second rebuild then leaves calls at 1.
    ScriptFont::remove_textureRebuilt(handler);
    m_DynamicFont->InvokeTextureRebuilt();
    EXPECT_EQ(calls, 1) << "removed";
    SetFontServices(saved);
}

TEST_F(TextApiTest, WrappedTwoLinesAgreeWithTheEngineLayout)
{
    Ref<ScriptFont> font = LayoutFont(); // letters 10 wide, space 5, lines 10
    Ref<TextGenerator> generator = New<TextGenerator>();
    NativeDataRelease releaseGenerator(generator.Get(), "KeltoEngine.TextGenerator::Dispose_cpp");
    // "abc" takes 30 of the 35 units; with the space and the d the line would be 30 + 5 + 10 = 45,
    // so "def" moves to a second line.
    ScriptSettings s = TextSettingsFor(font, 35, 40);
    ASSERT_TRUE(generator->Populate("abc def"_s, s));

    NativeTextGenerator engine;
    ASSERT_TRUE(engine.Populate(EngineSettingsFor(m_LayoutFont, "abc def", s)));
    ASSERT_EQ(engine.GetLineCount(), 2);
    auto vertices = generator->get_vertices();
    auto characters = generator->get_characters();
    auto lines = generator->get_lines();
    EXPECT_TRUE(SameRecords(engine.GetVertices(), vertices));
    EXPECT_TRUE(SameRecords(engine.GetCharacters(), characters));
    EXPECT_TRUE(SameRecords(engine.GetLines(), lines));
    // a, b, c and the space are characters 0 to 3, so the second line begins at 4.
    EXPECT_EQ(lines[1].firstCharIndex, 4);
    EXPECT_EQ(generator->get_lineCount(), 2);
    EXPECT_EQ(generator->get_characterCount(), engine.GetCharacterCount());
    EXPECT_EQ(generator->get_vertexCount(), engine.GetVertexCount());
    EXPECT_EQ(generator->GetVerticesArray()->Length(), engine.GetVertexCount());
    EXPECT_EQ(std::memcmp(generator->GetCharactersArray()->Data(), engine.GetCharacters().data(),
                          sizeof(UICharInfo) * engine.GetCharacters().size()),
              0);
    EXPECT_EQ(generator->GetLinesArray()->Length(), 2);
    EXPECT_LE(generator->get_visibleCharacterCount(), 7);

    // Height keeps the wrap; width drops it.
    EXPECT_EQ(generator->MeasureHeight("abc def"_s, s), 20);
    EXPECT_EQ(generator->MeasureWidth("abc def"_s, s), 65);
    EXPECT_EQ(s.horizontalOverflow, 0) << "the caller's record is unchanged";
}

TEST_F(TextApiTest, BestFitReportsTheSizeItChose)
{
    Ref<ScriptFont> font = DynamicFont();
    Ref<TextGenerator> generator = New<TextGenerator>();
    NativeDataRelease releaseGenerator(generator.Get(), "KeltoEngine.TextGenerator::Dispose_cpp");
    // Height 30 leaves room above the requested 14, so within the limits 10 and 40 best fit can
    // pick a larger size.
    ScriptSettings s = TextSettingsFor(font, 400, 30);
    s.fontSize = 14;
    s.bestFit = true;
    EXPECT_EQ(generator->get_fontSizeUsedForBestFit(), 0) << "fresh";
    ASSERT_TRUE(generator->Populate("Fit"_s, s));
    NativeTextGenerator engine;
    ASSERT_TRUE(engine.Populate(EngineSettingsFor(m_DynamicFont, "Fit", s)));
    // Read through the script and compared with a separate engine run, so no size is fixed here;
    // the check after it makes sure best fit did move away from 14.
    EXPECT_EQ(generator->get_fontSizeUsedForBestFit(), engine.GetFontSizeUsedForBestFit());
    EXPECT_GT(engine.GetFontSizeUsedForBestFit(), 14);

    // A static font cannot: best fit is cleared with a warning.
    ConsoleCapture console;
    s.font = LayoutFont();
    s.fontSize = 0;
    ASSERT_TRUE(generator->Populate("Fit"_s, s));
    EXPECT_EQ(console.Count("BestFit is only supported for dynamic fonts."), 1);
}

TEST_F(TextApiTest, FailedGenerationsListsAndDisposal)
{
    Ref<TextGenerator> zero = New<TextGenerator>(0);
    NativeDataRelease releaseZero(zero.Get(), "KeltoEngine.TextGenerator::Dispose_cpp");
    // Room for one character more than asked, at four vertices each: 0 gives 1 and 4, and the
    // default gives 51 and 51 * 4 = 204. Lines start at 20 even for 0.
    EXPECT_EQ(zero->get_vertices()->get_Capacity(), 4);
    EXPECT_EQ(zero->get_characters()->get_Capacity(), 1);
    EXPECT_EQ(zero->get_lines()->get_Capacity(), 20);
    Ref<TextGenerator> generator = New<TextGenerator>();
    NativeDataRelease releaseGenerator(generator.Get(), "KeltoEngine.TextGenerator::Dispose_cpp");
    EXPECT_EQ(generator->get_vertices()->get_Capacity(), 204);
    EXPECT_EQ(generator->get_characters()->get_Capacity(), 51);

    ScriptSettings s = TextSettingsFor(LayoutFont(), 200, 50);
    ASSERT_TRUE(generator->Populate("ab"_s, s));
    auto vertices = generator->get_vertices();
    const int32_t revision = vertices->_version;
    generator->get_vertices();
    EXPECT_EQ(vertices->_version, revision) << "fetched once per generation";
    // Four vertices per quad: 12 are three quads, one more than the two letters.
    EXPECT_EQ(vertices->get_Count(), 12);

    // No font: false, cached like a success, counts 0, records kept.
    s.font = nullptr;
    ConsoleCapture console;
    EXPECT_FALSE(generator->Populate("ab"_s, s));
    EXPECT_FALSE(generator->Populate("ab"_s, s));
    EXPECT_EQ(generator->get_vertexCount(), 0);
    EXPECT_EQ(generator->GetVerticesArray()->Length(), 0);
    EXPECT_EQ(generator->get_visibleCharacterCount(), 0);
    Ref<TextGenerator::VertexList> own = New<TextGenerator::VertexList>();
    // Capacity 40 is above the 12 records to come, so the list can be filled in its present array;
    // the pointer taken next shows whether that array was replaced.
    own->set_Capacity(40);
    auto* items = own->_items.Get();
    generator->GetVertices(own);
    EXPECT_EQ(own->get_Count(), 12) << "the previous layout's records";
    EXPECT_EQ(own->_items.Get(), items) << "a long enough array is kept";

    EXPECT_EQ(Raised([&] { generator->GetVertices(nullptr); }), "ArgumentException: The results list cannot be null");
    generator->Dispose();
    // A second Dispose must do nothing. Afterwards m_Ptr is null, and the two calls below, which
    // need the native record, raise an exception instead of reaching the engine.
    generator->Dispose();
    EXPECT_EQ(generator->m_Ptr, nullptr);
    EXPECT_EQ(Raised([&] { generator->get_vertexCount(); }), "NullReferenceException: GetRef");
    EXPECT_EQ(Raised([&] { generator->PopulateAlways("x"_s, s); }), "NullReferenceException: GetRef");
}

// The generator's record is noted with the other managed-owned records while
// it lives, so one alive at exit does not read as a leak.
TEST_F(TextApiTest, GeneratorRecordIsNotedUntilDisposed)
{
    // The count may hold records made elsewhere, so it is compared with its value before the test
    // and not with zero.
    const int32_t before = CountManagedOwnedRecords();
    Ref<TextGenerator> generator = New<TextGenerator>();
    NativeDataRelease release(generator.Get(), "KeltoEngine.TextGenerator::Dispose_cpp");
    EXPECT_EQ(CountManagedOwnedRecords(), before + 1);
    generator->Dispose();
    EXPECT_EQ(CountManagedOwnedRecords(), before);
}

TEST_F(TextApiTest, GUILayerAndElementHitTestsFromScripts)
{
    GetRenderManager().SetWindowRect(Rectf(0, 0, 1024, 768));
    Kelto::GameObject& eye = MakeObject("eye", {"Camera", "GUILayer"});
    auto* layer = static_cast<GUILayer*>(ComponentOf(eye, ClassID::GUILayer));
    // Makes a 100 by 100 element. Scale 0 and position 0 leave the inset as the whole rectangle,
    // in pixels from the lower left corner; z sets which element is on top.
    auto box = [&](float x, float y, float z) {
        Kelto::GameObject& object = MakeObject("box", {"GUITexture"});
        object.GetTransform()->SetLocalScale(Vector3f(0, 0, 0));
        object.GetTransform()->SetLocalPosition(Vector3f(0, 0, z));
        Ref<KeltoEngine::GUITexture> texture = Wrap<KeltoEngine::GUITexture>(ComponentOf(object, ClassID::GUITexture));
        texture->set_pixelInset(Rect(x, y, 100, 100));
        return texture;
    };
    // low covers 100 to 200 and high 150 to 250 on both axes, so they overlap from 150 to 200,
    // where the greater z wins. hidden has the greatest z and lies exactly on low, so it would win
    // there if its layer were not left out.
    Ref<KeltoEngine::GUITexture> low = box(100, 100, 1), high = box(150, 150, 2), hidden = box(100, 100, 9);
    static_cast<Kelto::Component*>(NativeOf(hidden.Get()))->GetGameObjectPtr()->SetLayer(2); // never hit
    layer->RenderGUILayer();
    Ref<KeltoEngine::GUILayer> scriptLayer = Wrap<KeltoEngine::GUILayer>(layer);
    // (160, 160) is in the overlap and goes to high. (200, 120) is on low's right edge and below
    // high; (120, 200) is on low's top edge and left of high, so both miss. The z of 7 in the
    // query has no say.
    const struct
    {
        float x, y;
        KeltoEngine::GUITexture* expected;
    } kCases[] = {{120, 120, low.Get()}, {160, 160, high.Get()}, {100, 100, low.Get()},
                  {200, 120, nullptr},   {120, 200, nullptr},    {5, 5, nullptr}};
    for (const auto& c : kCases)
        EXPECT_EQ(scriptLayer->HitTest(Vector3(c.x, c.y, 7)).Get(), c.expected) << c.x << ", " << c.y;

    // One element: left and bottom edges in, right and top out, z ignored.
    EXPECT_TRUE(low->HitTest(Vector3(100, 100, -3)));
    EXPECT_FALSE(low->HitTest(Vector3(200, 150, 0)));
    EXPECT_FALSE(low->HitTest(Vector3(150, 200, 0)));
    EXPECT_EQ(low->GetScreenRect(), low->GetScreenRect(nullptr));
    EXPECT_EQ(low->GetScreenRect(), Rect(100, 100, 100, 100));

    // Viewport units scale with the camera's pixel rectangle.
    Ref<KeltoEngine::GUITexture> centred = box(0, 0, 0);
    Kelto::GameObject& centredObject = *static_cast<Kelto::Component*>(NativeOf(centred.Get()))->GetGameObjectPtr();
    centredObject.GetTransform()->SetLocalPosition(Vector3f(0.5f, 0.5f, 0));
    auto& camera = *static_cast<::Camera*>(ComponentOf(eye, ClassID::Camera));
    // The camera now covers the left 512 pixels of 1024. The element at 0.5 starts at 512 on the
    // whole screen but at 0.5 * 512 = 256 for this camera.
    camera.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    Ref<KeltoEngine::Camera> scriptCamera = Wrap<KeltoEngine::Camera>(&camera);
    EXPECT_EQ(centred->GetScreenRect().get_x(), 512);
    EXPECT_EQ(centred->GetScreenRect(scriptCamera).get_x(), 256);
    // x 300 lies in 256 to 356 for the camera but not in 512 to 612 for the screen; y 384 is 0.5 *
    // 768, the bottom edge, which counts as inside.
    EXPECT_TRUE(centred->HitTest(Vector3(300, 384, 0), scriptCamera));
    EXPECT_FALSE(centred->HitTest(Vector3(300, 384, 0)));

    // The wrapper outlives the engine object; a call through it must raise the exception and not
    // touch the destroyed layer.
    Kelto::DestroyObjectChecked(&eye, false); // a destroyed layer is null to scripts
    EXPECT_EQ(Raised([&] { scriptLayer->HitTest(Vector3(1, 1, 0)); }),
              "NullReferenceException: The object of type 'GUILayer' has been destroyed, but a script still uses it: test the reference "
                                  "(if (target)) before using it, or keep the object alive.");
}

TEST_F(TextApiTest, GUITextAndTexturePropertiesReachTheEngine)
{
    Kelto::GameObject& panel = MakeObject("panel", {"GUITexture"});
    auto& nativeTexture = *static_cast<::GUITexture*>(ComponentOf(panel, ClassID::GUITexture));
    Ref<KeltoEngine::GUITexture> texture = Wrap<KeltoEngine::GUITexture>(&nativeTexture);
    Texture2D* image = NewTexture2DFromCode(AwakeMode(4), kMemBaseObject);
    image->InitStorage(4, 4, kTexFormatRGBA32, 0, 1, 0);
    texture->set_texture(Wrap<KeltoEngine::Texture>(image));
    EXPECT_EQ(nativeTexture.GetTexture(), image);
    EXPECT_TRUE(texture->get_texture() == Wrap<KeltoEngine::Texture>(image));
    const int32_t builds = nativeTexture.GetBuildCount();
    texture->set_color(Color(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(texture->get_color(), Color(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(nativeTexture.GetBuildCount(), builds + 1) << "a colour rebuilds the draw state";
    texture->set_pixelInset(Rect(-8, -4, 16, 8));
    EXPECT_EQ(texture->get_pixelInset(), Rect(-8, -4, 16, 8));
    EXPECT_EQ(nativeTexture.GetBuildCount(), builds + 1) << "an inset rebuilds nothing";
    texture->set_texture(nullptr);
    EXPECT_FALSE(texture->get_texture());

    Kelto::GameObject& labelA = MakeObject("a", {"GUIText"});
    Kelto::GameObject& labelB = MakeObject("b", {"GUIText"});
    auto& nativeA = *static_cast<::GUIText*>(ComponentOf(labelA, ClassID::GUIText));
    Ref<KeltoEngine::GUIText> a = Wrap<KeltoEngine::GUIText>(&nativeA);
    Ref<KeltoEngine::GUIText> b = Wrap<KeltoEngine::GUIText>(ComponentOf(labelB, ClassID::GUIText));
    a->set_text("Score \u00e9"_s);
    // Scripts hold UTF-16 and the engine UTF-8, so the single unit U+00E9 becomes the two bytes C3
    // A9.
    EXPECT_EQ(nativeA.GetText(), "Score \xc3\xa9");
    EXPECT_TRUE(a->get_text() == "Score \u00e9"_s);
    a->set_pixelOffset(Vector2(3, -2));
    EXPECT_EQ(nativeA.GetPixelOffset(), Vector2f(3, -2));
    EXPECT_TRUE(a->get_pixelOffset().Equals(BoxValue(Vector2(3, -2))));
    a->set_fontSize(-5); // stored unchecked
    EXPECT_EQ(a->get_fontSize(), -5);
    Ref<ScriptFont> font = LayoutFont();
    a->set_font(font);
    EXPECT_TRUE(a->get_font() == font);

    // Two reads: one copy, kept; two texts sharing a material: two copies.
    Ref<KeltoEngine::Material> shared = Wrap<KeltoEngine::Material>(Kelto::Material::CreateObjectFromCode());
    // Both texts start from one material. The first read gives a text its own copy and installs it
    // in the engine object, which is why the second read returns the same one and nativeA already
    // holds it.
    a->set_material(shared);
    b->set_material(shared);
    Ref<KeltoEngine::Material> first = a->get_material();
    EXPECT_TRUE(first == a->get_material());
    EXPECT_FALSE(first == shared);
    EXPECT_FALSE(first == b->get_material());
    EXPECT_EQ(nativeA.GetMaterial(), NativeOf(first.Get()));
    a->set_material(nullptr);
    // Instance ID 0 means no material. The stored reference is checked because get_material would
    // make a new copy.
    EXPECT_EQ(nativeA.GetMaterialReference().GetInstanceID(), 0);
    // Created by New without an engine object behind it, so the first call that needs one raises.
    EXPECT_EQ(Raised([] { Ref<KeltoEngine::GUIText> none = New<KeltoEngine::GUIText>(); none->get_text(); }),
              "NullReferenceException: ");
}

namespace
{
// The engine's fixed-point reading of a built gradient at t (the particle
// colours' evaluation of the merged keys).
Color EngineGradientAt(const OptimizedGradient& table, float t)
{
    // Brings t to 16 bits, rounded: 0.5 * 65535 + 0.5 = 32768. Values below 0 become 0 and values
    // above 1 become 65535, which keeps the conversion to unsigned in range.
    const uint32_t t16 = t > 1 ? 65535u : uint32_t(std::floor(std::max(t, 0.0f) * 65535.0f + 0.5f));
    // Outside the first and last keys the end colours hold. The table needs at least one key, as
    // count - 1 is used as an index.
    const uint32_t clamped = std::clamp(t16, table.times[0], table.times[table.count - 1]);
    uint32_t i = 0;
    // Stops at the key that opens the segment. The strict comparison leaves a t that falls exactly
    // on a later key in the segment ending there.
    while (i + 1 < table.count && table.times[i + 1] < clamped)
        ++i;
    const uint32_t a = table.colors[i], b = table.colors[std::min(i + 1, table.count - 1)];
    // rcp holds the reciprocal of the segment's length, scaled so that the shift leaves a weight
    // from 0 at key i to about 256 at the next. On the last key the weight is 0, so its colour is
    // used alone.
    const int32_t w = i + 1 < table.count ? int32_t((table.rcp[i + 1] * (clamped - table.times[i])) >> 16) : 0;
    auto channel = [&](int shift) {
        // From 0 to 255 at weight 128: (255 * 128) >> 8 = 127, where exact arithmetic gives 127.5.
        // The difference is signed, so falling channels work the same way.
        const int32_t ca = int32_t((a >> shift) & 0xFF), cb = int32_t((b >> shift) & 0xFF);
        return float(ca + (((cb - ca) * w) >> 8)) / 255.0f;
    };
    return Color(channel(0), channel(8), channel(16), channel(24));
}
} // namespace

TEST_F(TextApiTest, GradientEvaluateMatchesTheEngineGradient)
{
    using KeltoEngine::GradientAlphaKey;
    using KeltoEngine::GradientColorKey;
    struct KeyTable
    {
        const char* what;
        std::vector<GradientColorKey> colors;
        std::vector<GradientAlphaKey> alphas;
    };
    auto ck = [](float r, float g, float b, float t) { return GradientColorKey(Color(r, g, b, 1), t); };
    const KeyTable kTables[] = {
        {"default", {}, {}},
        {"colour and alpha keys apart",
         {ck(1, 0, 0, 0), ck(0, 0, 1, 1)},
         {GradientAlphaKey(1, 0), GradientAlphaKey(0.2f, 0.5f), GradientAlphaKey(1, 1)}},
        {"inner keys, clamped outside",
         {ck(0, 1, 0, 0.25f), ck(1, 1, 0, 0.5f), ck(0.2f, 0.4f, 0.6f, 0.75f)},
         {GradientAlphaKey(0.5f, 0.3f), GradientAlphaKey(0.9f, 0.6f)}},
        {"unsorted", {ck(0, 0, 0, 1), ck(1, 1, 1, 0), ck(0.5f, 0, 0, 0.5f)}, {}},
        {"one key each", {ck(0.3f, 0.6f, 0.9f, 0.4f)}, {GradientAlphaKey(0.25f, 0.7f)}},
    };
    for (const KeyTable& table : kTables)
    {
        SCOPED_TRACE(table.what);
        Ref<KeltoEngine::Gradient> gradient = New<KeltoEngine::Gradient>();
        NativeDataRelease releaseGradient(gradient.Get(), "KeltoEngine.Gradient::Cleanup");
        auto colors = Array<GradientColorKey>::New(int32_t(table.colors.size()));
        for (size_t i = 0; i < table.colors.size(); ++i)
            colors[int32_t(i)] = table.colors[i];
        auto alphas = Array<GradientAlphaKey>::New(int32_t(table.alphas.size()));
        for (size_t i = 0; i < table.alphas.size(); ++i)
            alphas[int32_t(i)] = table.alphas[i];
        gradient->SetKeys(colors, alphas);

        OptimizedGradient engine;
        engine.Build(*static_cast<::Gradient*>(gradient->m_Ptr));
        // t runs from -0.05 to 1.05 in steps of 0.025, so both ends are also tried from outside.
        for (int step = -2; step <= 42; ++step)
        {
            const float t = step / 40.0f;
            const Color ours = gradient->Evaluate(t), theirs = EngineGradientAt(engine, t);
            // The engine works in bytes and truncates twice (at the merged
            // keys and between them): two steps of difference at most.
            constexpr float kSteps = 2.5f / 255;
            EXPECT_NEAR(ours.r, theirs.r, kSteps) << t;
            EXPECT_NEAR(ours.g, theirs.g, kSteps) << t;
            EXPECT_NEAR(ours.b, theirs.b, kSteps) << t;
            EXPECT_NEAR(ours.a, theirs.a, kSteps) << t;
        }
    }

    Ref<KeltoEngine::Gradient> gradient = New<KeltoEngine::Gradient>();
    NativeDataRelease releaseGradient(gradient.Get(), "KeltoEngine.Gradient::Cleanup");
    gradient->SetKeys(Array<GradientColorKey>::New(0), Array<GradientAlphaKey>::New(0));
    EXPECT_EQ(gradient->Evaluate(0.3f), Color(1, 1, 1, 1));
    // Two keys at one time: the later one's colour applies from there on.
    auto tie = Array<GradientColorKey>::New(3);
    // Black at 0, then red and green both at 0.5. At 0.25 the colour is halfway to red, at 0.5 it
    // is still red within the time rounding, and by 0.75 green holds.
    tie[0] = GradientColorKey(Color(0, 0, 0, 1), 0);
    tie[1] = GradientColorKey(Color(1, 0, 0, 1), 0.5f);
    tie[2] = GradientColorKey(Color(0, 1, 0, 1), 0.5f);
    gradient->set_colorKeys(tie);
    EXPECT_NEAR(gradient->Evaluate(0.25f).r, 0.5f, 1e-5f);
    EXPECT_NEAR(gradient->Evaluate(0.5f).r, 1.0f, 1e-4f); // times are kept in 1/65535 steps
    EXPECT_EQ(gradient->Evaluate(0.75f).g, 1.0f);
    // No alpha keys were given, yet two are there: the gradient fills in a pair of its own.
    EXPECT_EQ(gradient->get_alphaKeys()->Length(), 2);
    auto keys = gradient->get_colorKeys();
    ASSERT_EQ(keys->Length(), 3);
    // One 16-bit time step of error is allowed, as the stored time is a multiple of 1/65535 and
    // 0.5 is not.
    EXPECT_NEAR(keys[2].time, 0.5f, 1.0f / 65535);
    EXPECT_EQ(keys[2].color, Color(0, 1, 0, 1));
    EXPECT_EQ(Raised([&] { gradient->set_alphaKeys(Array<GradientAlphaKey>::New(9)); }),
              "ArgumentException: A gradient can hold at most 8 colour keys and 8 alpha keys");
}
