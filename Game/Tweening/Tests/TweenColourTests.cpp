// Colour, fade and camera-fade tweens: which component's colour changes and
// to what, the jump of the "from" forms, children, materials by property,
// and the camera fade on the screen fade overlay; then the overlay itself.
#include "Game/Tweening/Tests/TweeningTestFixture.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Light.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <algorithm>
#include <functional>
#include <initializer_list>

using namespace TweeningTest;
using KeltoEngine::Color;
using KeltoEngine::GameObject;
using KeltoEngine::GUITexture;
using KeltoEngine::Material;
using KeltoEngine::Vector3;

namespace
{
using TweenColourTest = TweenTest;

::testing::AssertionResult Near(Color a, Color b, float tolerance = 1e-5f)
{
    // The tolerance applies to each channel by itself. A NaN channel fails every comparison and so
    // ends in the failure below.
    if (std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance &&
        std::fabs(a.a - b.a) <= tolerance)
        return ::testing::AssertionSuccess();
    // Carries both colours into the test's output, where a plain bool would only say false.
    return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") is not ("
                                         << b.r << ", " << b.g << ", " << b.b << ", " << b.a << ")";
}

// Components are added by class name in the order given; an empty list makes a bare object.
Ref<GameObject> NewWith(const char* name, std::initializer_list<const char*> components)
{
    Ref<GameObject> object = New<GameObject>(System::String::New(name));
    for (const char* component : components)
        object->AddComponent(System::String::New(component));
    return object;
}

Ref<GUITexture> GuiOf(const Ref<GameObject>& object) { return object->GetComponent<GUITexture>(); }

// The object must have a GUITexture, as the result of GuiOf is used unchecked.
Color GuiColour(const Ref<GameObject>& object) { return GuiOf(object)->get_color(); }

Ref<GameObject> GuiTexture(const char* name, Color colour)
{
    Ref<GameObject> object = NewWith(name, {"GUITexture"});
    GuiOf(object)->set_color(colour);
    return object;
}

Ref<Aotrun::ArrayOf<Ref<Material>>> MaterialsOf(const Ref<GameObject>& object)
{
    return object->GetComponent<KeltoEngine::Renderer>()->get_materials();
}

// Runs whole frames of 0.125 s until the time is covered: 1.0 gives 8 frames and 1.875 gives 15.
// The step is exact in binary, so the sum does not drift and add a frame.
void RunFor(double seconds)
{
    for (double t = 0; t < seconds; t += 0.125)
        TweenTest::Frame(0.125);
}
} // namespace

// Each row builds an object, launches one tween on it and checks the colour right after the call
// and again after the run. Rows differ in which component is coloured and in which table entries
// win.
TEST_F(TweenColourTest, ColourTweensChangeTheColourTheirTablesSay)
{
    struct Case
    {
        const char* name;
        std::function<Ref<GameObject>()> build;
        std::function<void(const Ref<GameObject>&)> launch;
        // At the call (before any frame), and after the tween ran out.
        std::function<void(const Ref<GameObject>&)> atCall;
        // Null where the row has no colour to look at; it then only shows that one tween launched
        // and ran without an exception.
        std::function<void(const Ref<GameObject>&)> atEnd;
    };
    const Case cases[] = {
        {"a fade changes alpha alone", [] { return GuiTexture("Red", Color(1, 0, 0, 1)); },
         [](const Ref<GameObject>& o) { Tweener::FadeTo(o, 0.5f, 1.0f); }, nullptr,
         [](const Ref<GameObject>& o) { EXPECT_TRUE(Near(GuiColour(o), Color(1, 0, 0, 0.5f))); }},
        {"a fade from 0 is transparent at once and comes back",
         [] { return GuiTexture("White", Color(1, 1, 1, 1)); },
         [](const Ref<GameObject>& o) { Tweener::FadeFrom(o, 0.0f, 1.0f); },
         [](const Ref<GameObject>& o) { EXPECT_TRUE(Near(GuiColour(o), Color(1, 1, 1, 0))); },
         [](const Ref<GameObject>& o) { EXPECT_TRUE(Near(GuiColour(o), Color(1, 1, 1, 1))); }},
        {"amount wins over alpha", [] { return GuiTexture("White", Color(1, 1, 1, 1)); },
         [](const Ref<GameObject>& o) {
             // Both entries name the target alpha. The end value of 0.2 shows that the 0.7 was
             // ignored.
             Tweener::ColourTo(o, Tweener::Hash("amount"_s, 0.2f, "alpha"_s, 0.7f, "duration"_s, 0.5f));
         },
         nullptr, [](const Ref<GameObject>& o) { EXPECT_TRUE(Near(GuiColour(o), Color(1, 1, 1, 0.2f))); }},
        {"colour wins over the channels", [] { return GuiTexture("White", Color(1, 1, 1, 1)); },
         [](const Ref<GameObject>& o) {
             // Had the red channel been applied on top of the colour, the end would be (1, 0, 1)
             // instead of pure blue.
             Tweener::ColourTo(o, Tweener::Hash("colour"_s, Color(0, 0, 1, 1), "red"_s, 1, "duration"_s, 0.5f));
         },
         nullptr, [](const Ref<GameObject>& o) { EXPECT_TRUE(Near(GuiColour(o), Color(0, 0, 1, 1))); }},
        {"channels alone", [] { return GuiTexture("White", Color(1, 1, 1, 1)); },
         [](const Ref<GameObject>& o) {
             // Channels not named keep their present value, so red and blue stay 1. The whole
             // number 0 is accepted as well as a float.
             Tweener::ColourTo(o, Tweener::Hash("green"_s, 0, "alphachannel"_s, 0.5f, "duration"_s, 0.5f));
         },
         nullptr, [](const Ref<GameObject>& o) { EXPECT_TRUE(Near(GuiColour(o), Color(1, 0, 1, 0.5f))); }},
        {"a GUI texture wins over a light",
         [] {
             Ref<GameObject> o = NewWith("Both", {"GUITexture", "Light"});
             GuiOf(o)->set_color(Color(1, 1, 1, 1));
             // Green is neither the texture's white nor the target red, so a light that was
             // coloured as well would show.
             o->GetComponent<KeltoEngine::Light>()->set_color(Color(0, 1, 0, 1));
             return o;
         },
         [](const Ref<GameObject>& o) { Tweener::ColourTo(o, Color(1, 0, 0, 1), 0.5f); }, nullptr,
         [](const Ref<GameObject>& o) {
             EXPECT_TRUE(Near(GuiColour(o), Color(1, 0, 0, 1)));
             EXPECT_TRUE(Near(o->GetComponent<KeltoEngine::Light>()->get_color(), Color(0, 1, 0, 1)));
         }},
        {"a light alone", [] { return NewWith("Lamp", {"Light"}); },
         [](const Ref<GameObject>& o) { Tweener::ColourTo(o, Color(0, 0, 1, 1), 0.5f); }, nullptr,
         [](const Ref<GameObject>& o) {
             EXPECT_TRUE(Near(o->GetComponent<KeltoEngine::Light>()->get_color(), Color(0, 0, 1, 1)));
         }},
        {"every material on the named property",
         [] { return NewRenderer({Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1)}); },
         [](const Ref<GameObject>& o) {
             // The table writes the property in lower case while the check below reads
             // "_Emission": the tween has to match the name regardless of case.
             Tweener::ColourTo(o, Tweener::Hash("colour"_s, Color(1, 1, 0, 1), "colourproperty"_s, "_emission"_s,
                                                "duration"_s, 0.5f));
         },
         nullptr,
         [](const Ref<GameObject>& o) {
             Ref<Aotrun::ArrayOf<Ref<Material>>> materials = MaterialsOf(o);
             // A failed ASSERT leaves only this lambda, which is enough to keep the loop from
             // indexing a shorter array.
             ASSERT_EQ(materials->Length(), 3);
             const Color mains[] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1)};
             for (int32_t i = 0; i < 3; ++i)
             {
                 EXPECT_TRUE(Near(materials[i]->GetColor("_Emission"_s), Color(1, 1, 0, 1))) << i;
                 // The main colours differ from one another, so this also shows that none was
                 // overwritten by a neighbour's.
                 EXPECT_TRUE(Near(materials[i]->GetColor("_Color"_s), mains[i])) << i;
             }
         }},
        {"colour from reads and shows the first main colour",
         [] { return NewRenderer({Color(1, 0, 0, 1), Color(0, 1, 0, 1)}); },
         [](const Ref<GameObject>& o) {
             // The property steers only the running tween. The jump at the call goes to the main
             // colour of the first material, and the colour read there, red, becomes the target.
             Tweener::ColourFrom(o, Tweener::Hash("colour"_s, Color(0, 0, 0, 1), "colourproperty"_s, "_Emission"_s,
                                                  "duration"_s, 0.5f));
         },
         [](const Ref<GameObject>& o) {
             EXPECT_TRUE(Near(MaterialsOf(o)[0]->get_color(), Color(0, 0, 0, 1)));
             // The jump touches the first material alone; the second keeps its green.
             EXPECT_TRUE(Near(MaterialsOf(o)[1]->get_color(), Color(0, 1, 0, 1)));
         },
         [](const Ref<GameObject>& o) {
             // Every material's emission goes to the saved main colour; the
             // shown main colour stays.
             Ref<Aotrun::ArrayOf<Ref<Material>>> materials = MaterialsOf(o);
             EXPECT_TRUE(Near(materials[0]->get_color(), Color(0, 0, 0, 1)));
             EXPECT_TRUE(Near(materials[0]->GetColor("_Emission"_s), Color(1, 0, 0, 1)));
             EXPECT_TRUE(Near(materials[1]->GetColor("_Emission"_s), Color(1, 0, 0, 1)));
         }},
        {"a renderer without materials", [] { return NewRenderer({}); },
         [](const Ref<GameObject>& o) { Tweener::ColourTo(o, Color(1, 1, 0, 1), 0.5f); }, nullptr,
         [](const Ref<GameObject>& o) { EXPECT_EQ(MaterialsOf(o)->Length(), 0); }},
        {"colour from on a renderer without materials", [] { return NewRenderer({}); },
         [](const Ref<GameObject>& o) { Tweener::ColourFrom(o, Color(1, 1, 0, 1), 0.5f); }, nullptr,
         [](const Ref<GameObject>& o) { EXPECT_EQ(MaterialsOf(o)->Length(), 0) << "none is made for it"; }},
        {"nothing coloured", [] { return NewWith("Bare", {}); },
         [](const Ref<GameObject>& o) { Tweener::ColourFrom(o, Color(1, 1, 0, 1), 0.5f); }, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<GameObject> object = c.build();
        ConsoleCapture console;
        c.launch(object);
        // One tween is expected in every row, even where the object has nothing to colour.
        ASSERT_EQ(TweensOn(object).size(), 1u);
        if (c.atCall)
            c.atCall(object);
        RunOut(object);
        if (c.atEnd)
            c.atEnd(object);
        EXPECT_EQ(console.Count("Exception"), 0) << console.Text();
        KeltoEngine::Object::DestroyImmediate(object);
    }
}

// The tween starts with three materials and has one left for the rest of its run, so it must go by
// the materials present in each frame and not by the number it began with.
TEST_F(TweenColourTest, ARendererLosingMaterialsMidwayKeepsColouringTheRest)
{
    Ref<GameObject> object = NewRenderer({Color(1, 1, 1, 1), Color(1, 1, 1, 1), Color(1, 1, 1, 1)});
    Tweener::ColourTo(object, Color(0, 0, 0, 1), 0.5f);
    // One frame lets the tween start and take in all three colours before two of the materials go.
    Frame(0.125);
    SetMaterialCount(object, 1);
    ConsoleCapture console;
    RunOut(object);
    EXPECT_EQ(console.Count("Exception"), 0) << console.Text();
    EXPECT_TRUE(Near(MaterialsOf(object)[0]->get_color(), Color(0, 0, 0, 1)));
}

TEST_F(TweenColourTest, AFadeFromHalfWayShowsOnlyItsAlphaMoving)
{
    Ref<GameObject> object = GuiTexture("Red", Color(1, 0, 0, 1));
    // Linear, so that half the time is also half the change.
    Tweener::FadeTo(object, Tweener::Hash("alpha"_s, 0, "duration"_s, 1, "easing"_s, "linear"_s));
    // The first frame starts the tween and the next four add 0.5 s of its 1 s, which takes alpha
    // from 1 to 0.5 while red stays as it was.
    Frames(5, 0.125);
    EXPECT_TRUE(Near(GuiColour(object), Color(1, 0, 0, 0.5f)));
}

TEST_F(TweenColourTest, ColourFromShowsItsColourThroughTheDelay)
{
    Ref<GameObject> object = GuiTexture("White", Color(1, 1, 1, 1));
    Tweener::ColourFrom(object, Tweener::Hash("colour"_s, Color(0, 0, 1, 0.5f), "delay"_s, 2, "duration"_s, 0.5f));
    // 15 frames reach 1.875 s, the last frame short of the 2 s delay, so the tween has not begun
    // to move the colour back.
    RunFor(1.875);
    EXPECT_TRUE(Near(GuiColour(object), Color(0, 0, 1, 0.5f))) << "during the delay";
    // Runs out the rest of the delay and the tween, which ends on the white saved at the call.
    RunOut(object);
    EXPECT_TRUE(Near(GuiColour(object), Color(1, 1, 1, 1)));
}

TEST_F(TweenColourTest, ChildrenGetSilentTweensOfTheirOwnUnlessTheTableSaysNo)
{
    for (bool withChildren : {true, false})
    {
        Ref<GameObject> root = GuiTexture("Root", Color(1, 1, 1, 1));
        Ref<GameObject> first = GuiTexture("First", Color(1, 1, 1, 1));
        Ref<GameObject> second = GuiTexture("Second", Color(1, 1, 1, 1));
        Ref<GameObject> grandchild = GuiTexture("Grandchild", Color(1, 1, 1, 1));
        // The tree is root over first and second, with the grandchild under first, so it tests
        // descent past the direct children.
        first->get_transform()->set_parent(root->get_transform());
        second->get_transform()->set_parent(root->get_transform());
        grandchild->get_transform()->set_parent(first->get_transform());
        // Every object gets a probe, so a message sent by a child's tween would show up in the
        // trace.
        for (const Ref<GameObject>& o : {root, first, second, grandchild})
            AddProbe(o);
        Ref<Hashtable> table = Tweener::Hash("alpha"_s, 0, "duration"_s, 0.25f, "startcallback"_s, "OnBegin"_s);
        if (!withChildren)
            table->set_Item("withchildren"_s.Get(), BoxValue(false).Get());
        Tweener::FadeTo(root, table);
        // Four tweens are the root's own and one for each of its three descendants, all registered
        // within the call.
        EXPECT_EQ(RegistryCount(), withChildren ? 4 : 1);
        std::vector<std::string> ids;
        for (const Ref<GameObject>& o : {first, second, grandchild})
        {
            ASSERT_EQ(TweensOn(o).size(), withChildren ? 1u : 0u) << o->get_name()->ToUtf8();
            if (withChildren)
            {
                // This key marks a tween made for a child; the check on the root below shows that
                // the caller's own tween does not carry it.
                EXPECT_TRUE(TweensOn(o)[0]->args->ContainsKey("childtween"_s.Get()));
                ids.push_back(TweensOn(o)[0]->tweenId->ToUtf8());
            }
        }
        ids.push_back(TweensOn(root)[0]->tweenId->ToUtf8());
        EXPECT_FALSE(TweensOn(root)[0]->args->ContainsKey("childtween"_s.Get()));
        std::sort(ids.begin(), ids.end());
        // Sorting puts equal ids side by side, so unique returns the end only when no two are
        // alike.
        EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "each tween has its own id";
        RunOut(root);
        // Only the target's own tween sends its messages.
        const std::vector<std::string> trace = TakeTrace();
        ASSERT_EQ(trace.size(), 1u);
        // The 13 characters are "Root.OnBegin" and the space after it; what follows in the entry
        // is not compared.
        EXPECT_EQ(trace[0].substr(0, 13), "Root.OnBegin ");
        // The grandchild stands for the whole tree: it fades to 0 with the children included and
        // stays at 1 without them.
        EXPECT_EQ(GuiColour(grandchild).a, withChildren ? 0.0f : 1.0f);
        EXPECT_EQ(GuiColour(root).a, 0.0f);
        KeltoEngine::Object::DestroyImmediate(root);
    }
}

TEST_F(TweenColourTest, CameraFadesNeedTheOverlayAndFadeItsAlpha)
{
    {
        // Both forms are tried before any overlay exists. Each must log its own error, two in all,
        // and register nothing.
        ConsoleCapture console;
        Tweener::CameraFadeTo(0.8f, 2.0f);
        Tweener::CameraFadeFrom(Tweener::Hash("amount"_s, 1));
        EXPECT_EQ(console.Count("needs the screen fade overlay"), 2) << console.Text();
        EXPECT_EQ(RegistryCount(), 0);
    }
    Ref<GameObject> overlay = Tweener::AddFade();
    ASSERT_TRUE(overlay);
    Tweener::CameraFadeTo(Tweener::Hash("amount"_s, 0.8f, "duration"_s, 2, "easing"_s, "linear"_s));
    ASSERT_EQ(TweensOn(overlay).size(), 1u);
    RunFor(1.0);
    // Eight frames have run, the first of which starts the tween, so 0.875 s of 2 s have passed:
    // alpha is about 0.8 * 0.4375 = 0.35. The tolerance of 0.07 covers that gap of 0.05 to the
    // half-way value.
    EXPECT_TRUE(Near(GuiColour(overlay), Color(0.5f, 0.5f, 0.5f, 0.4f), 0.07f)) << "half way";
    RunOut(overlay);
    EXPECT_TRUE(Near(GuiColour(overlay), Color(0.5f, 0.5f, 0.5f, 0.8f)));

    // Alpha goes back to 0 because a "from" fade returns to the value it finds at the call.
    GuiOf(overlay)->set_color(Color(0.5f, 0.5f, 0.5f, 0));
    Tweener::CameraFadeFrom(1.0f, 0.5f);
    EXPECT_TRUE(Near(GuiColour(overlay), Color(0.5f, 0.5f, 0.5f, 1))) << "opaque at once";
    RunOut(overlay);
    EXPECT_TRUE(Near(GuiColour(overlay), Color(0.5f, 0.5f, 0.5f, 0)));
}

TEST_F(TweenColourTest, TheOverlayIsMadeOnceAndRemovedForGood)
{
    // An unusual size with unequal sides, so the texture checks below can only pass if the overlay
    // follows the screen and keeps width and height apart.
    SetScreenSize(40, 30);
    Ref<GameObject> overlay = Tweener::AddFade();
    ASSERT_TRUE(overlay);
    Ref<KeltoEngine::Texture> first = GuiOf(overlay)->get_texture();
    EXPECT_FALSE(Tweener::AddFade()) << "a second overlay is refused";
    // The form with a texture and a depth is refused too, and must not slip its white texture into
    // the overlay that exists.
    EXPECT_FALSE(Tweener::AddFade(KeltoEngine::Texture2D::get_whiteTexture(), 7));
    EXPECT_EQ(GuiOf(overlay)->get_texture(), first) << "the first keeps its texture";
    EXPECT_EQ(Tweener::Statics().cameraFadeObject, overlay);
    EXPECT_EQ(overlay->get_transform()->get_position().x, 0.5f);
    EXPECT_EQ(overlay->get_transform()->get_position().y, 0.5f);
    // The default depth; the form of AddFade used at the end of this test sets its own instead.
    EXPECT_EQ(overlay->get_transform()->get_position().z, 999999.0f);
    // A new overlay is invisible through its own alpha of 0, while its texture is opaque black, as
    // the samples below show. A fade therefore only has to move the alpha.
    EXPECT_TRUE(Near(GuiColour(overlay), Color(0.5f, 0.5f, 0.5f, 0)));
    Ref<KeltoEngine::Texture2D> black = Cast<KeltoEngine::Texture2D>(GuiOf(overlay)->get_texture());
    ASSERT_TRUE(black);
    EXPECT_EQ(black->get_width(), 40);
    EXPECT_EQ(black->get_height(), 30);
    // Samples along the diagonal, from one corner almost to the opposite one, so a texture filled
    // only in part would be noticed.
    for (float u : {0.0f, 0.5f, 0.99f})
        EXPECT_TRUE(Near(black->GetPixelBilinear(u, u), Color(0, 0, 0, 1))) << u;

    Tweener::SetFadeDepth(10);
    EXPECT_EQ(overlay->get_transform()->get_position().z, 10.0f);
    // Only the depth moves; the overlay stays centred.
    EXPECT_EQ(overlay->get_transform()->get_position().x, 0.5f);
    Ref<KeltoEngine::Texture2D> white = KeltoEngine::Texture2D::get_whiteTexture();
    Tweener::SwapFadeTexture(white);
    EXPECT_EQ(GuiOf(overlay)->get_texture(), white);

    Tweener::RemoveFade();
    // The object is gone only after a frame has run, so the check has to wait for one.
    Frame(0.125);
    // The reference is still held here, yet it tests false because the engine object behind it has
    // been destroyed.
    EXPECT_FALSE(overlay) << "destroyed by the engine";
    // Without an overlay these do nothing, and raise nothing.
    Tweener::SetFadeDepth(3);
    Tweener::SwapFadeTexture(black);
    Tweener::RemoveFade();
    // Removal must also free the place of the overlay, or this call would be refused like the
    // second one above. The new overlay takes the texture and depth given here, not the defaults.
    Ref<GameObject> again = Tweener::AddFade(white, 5);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->get_transform()->get_position().z, 5.0f);
    EXPECT_EQ(GuiOf(again)->get_texture(), white);
}
