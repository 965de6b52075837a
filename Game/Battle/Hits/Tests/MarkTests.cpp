// Procedural surface marks: quad marks' random size, their depth order in
// the mark list and their fade; projected marks staying or fading; kinds
// without textures building nothing.
#include "Game/Battle/Hits/Tests/HitsTestFixture.h"

#include "Game/Battle/Hits/MarkCapList.h"
#include "Game/Battle/Hits/ProceduralMark.h"
#include "Game/SceneUtilities/Decals/DecalProjector.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Mesh.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <set>

namespace MarkTests
{
using namespace HitsFixture;
using Game::DecalProjector;
using Game::ProceduralMark;
using KeltoEngine::Texture;

// Gives each test a wall and a quad mesh; NewMark then makes as many unbuilt marks as the test
// needs.
class MarkTest : public HitsTest
{
protected:
    void SetUp() override
    {
        HitsTest::SetUp();
        // Four units deep round the origin, so its front face is at z -2, where NewMark puts its
        // marks.
        surface = NewBox("Wall", Vector3(0, 0, 0), Vector3(4, 4, 4));
        // An empty mesh will do: the tests look at transforms, materials and components, not at
        // the quad's geometry.
        quad = New<KeltoEngine::Mesh>();
    }
    // A fresh mark clone with texCount textures for every kind.
    Ref<ProceduralMark> NewMark(int32_t texCount)
    {
        Ref<GameObject> object = NewObject("Mark", Vector3(0, 0, -2), {});
        object->AddComponent<DecalProjector>()->material =
            Wrap<KeltoEngine::Material>(NewTextMaterial("Mark Material"));
        Ref<ProceduralMark> mark = object->AddComponent<ProceduralMark>();
        // One entry for each kind from 0 to 8. With texCount 0 the entries are empty arrays, not
        // null ones.
        mark->kindTextures = Array<Array<Texture>>::New(9);
        for (int32_t kind = 0; kind < 9; ++kind)
        {
            Ref<Array<Texture>> textures = Array<Texture>::New(texCount);
            for (int32_t i = 0; i < texCount; ++i)
                textures[i] = New<KeltoEngine::Texture2D>(4, 4);
            mark->kindTextures[kind] = textures;
        }
        mark->quadMesh = quad;
        return mark;
    }
    // Works only once a mark has been built, since NewMark gives the object no Renderer.
    static Ref<KeltoEngine::Material> MaterialOf(const Ref<ProceduralMark>& mark)
    {
        return mark->GetComponent<KeltoEngine::Renderer>()->get_material();
    }
    Ref<GameObject> surface;
    Ref<KeltoEngine::Mesh> quad;
};

TEST_F(MarkTest, AQuadMarkTakesOneOfItsTexturesAndASizeOfThreeToFive)
{
    std::set<std::string> sizes;
    // The size and texture are random, so forty marks are built to sample them.
    for (int i = 0; i < 40; ++i)
    {
        Ref<ProceduralMark> mark = NewMark(3);
        Ref<Array<Texture>> choices = mark->kindTextures[7];
        // The count is static and runs on across marks and tests, so only its change from here
        // means anything.
        const int32_t built = DecalProjector::Statics().builtCount;
        // Kind and surface go in first, as Place builds from them; the other tests use Build,
        // which takes both at once.
        mark->SetKind(7);
        mark->SetSurface(surface);
        mark->Place();
        EXPECT_EQ(DecalProjector::Statics().builtCount, built + 1);
        const Vector3 scale = mark->get_transform()->get_localScale();
        EXPECT_NEAR(scale.x, scale.y, 1e-4f);
        EXPECT_NEAR(scale.z, 0.1f, 1e-6f);
        // Kept as text with two decimals, so tiny float differences don't make separate entries in
        // the set.
        sizes.insert(Show(scale));
        Ref<Texture> shown = MaterialOf(mark)->get_mainTexture();
        EXPECT_TRUE(shown == choices[0] || shown == choices[1] || shown == choices[2]);
        EXPECT_TRUE(mark->get_transform()->get_parent() == surface->get_transform());
        // An ordinary Destroy takes effect at the end of the frame, not at the call, so one frame
        // must run before the projector is looked for.
        Frame(kFrame, {});
        EXPECT_FALSE(mark->GetComponent<DecalProjector>()) << "a quad keeps no projector";
        // Removed at once, so that marks don't pile up on the wall from round to round.
        KeltoEngine::Object::DestroyImmediate(mark->get_gameObject());
    }
    for (const std::string& size : sizes)
        EXPECT_TRUE(size == "(3.00, 3.00, 0.10)" || size == "(4.00, 4.00, 0.10)" || size == "(5.00, 5.00, 0.10)")
            << size;
}

TEST_F(MarkTest, QuadMarksStackInFrontOneAfterAnother)
{
    std::string depths;
    for (int i = 0; i < 3; ++i)
    {
        Ref<ProceduralMark> mark = NewMark(1);
        // Kinds 6, 7 and 8 share one depth sequence: each mark lies 0.01 beyond the one before,
        // whatever its kind. The earlier marks are left standing meanwhile.
        mark->Build(6 + i, surface);
        char text[16];
        std::snprintf(text, sizeof(text), "%.2f ", mark->get_transform()->get_localPosition().z);
        depths += text;
    }
    EXPECT_EQ(depths, "0.61 0.62 0.63 ");
}

// At 30 frames a second a fading mark keeps 90 % of its alpha each frame
// (t = 0.1) and sinks 0.01 a frame; it goes a second after its fade began.
TEST_F(MarkTest, AFadingMarkSinksAndLosesATenthOfItsAlphaEachFrame)
{
    Ref<ProceduralMark> mark = NewMark(1);
    // Set before Build, so the short delay is already in place when the mark is built.
    mark->fadeDelay = 0.1f;
    mark->Build(8, surface);
    Ref<KeltoEngine::Material> material = MaterialOf(mark);
    KeltoEngine::Color colour = material->get_color();
    // Starts from a known full alpha, so that any value below 1 later on shows the fade has begun.
    colour.a = 1;
    material->set_color(colour);
    const float dt = 1.0f / 30;
    // Three frames of 1/30 s add up to the 0.1 s delay.
    for (int i = 0; i < 3; ++i)
        Frame(dt, {mark->get_gameObject()});
    float alpha = material->get_color().a;
    float y = mark->get_transform()->get_position().y;
    EXPECT_LT(alpha, 1.0f) << "fading by now";
    // Each frame is compared with the one before, not with the start, so a single wrong step shows
    // up. Over the five frames alpha falls to about 0.59 of its value here and the mark sinks
    // 0.05.
    for (int i = 0; i < 5; ++i)
    {
        Frame(dt, {mark->get_gameObject()});
        EXPECT_NEAR(material->get_color().a, alpha * 0.9f, 1e-4f);
        EXPECT_NEAR(mark->get_transform()->get_position().y, y - 0.01f, 1e-5f);
        alpha = material->get_color().a;
        y = mark->get_transform()->get_position().y;
    }
    // Forty frames are about 1.33 s, enough to outlast the one-second fade. The loop tests mark
    // each time because the reference turns false once the object is destroyed, and its game
    // object can't be asked for after that.
    for (int i = 0; i < 40 && mark; ++i)
        Frame(dt, {mark->get_gameObject()});
    EXPECT_FALSE(mark);
}

TEST_F(MarkTest, AProjectedMarkStaysUnlessToldToFade)
{
    for (const bool keep : {true, false})
    {
        Ref<ProceduralMark> mark = NewMark(1);
        mark->keepProjected = keep;
        mark->Build(2, surface);
        // Read after Build, which settles the delay from keepProjected: 0 goes with a mark that
        // stays, 5 with one that fades.
        EXPECT_EQ(mark->fadeDelay, keep ? 0.0f : 5.0f) << keep;
        EXPECT_TRUE(mark->GetComponent<DecalProjector>()) << "the projector stays";
        EXPECT_TRUE(mark->get_transform()->get_parent() == surface->get_transform());
    }
}

// Covers both ways a kind can lack textures: kind 7 has an empty array, kind 3 a null one. One
// mark serves for both, since the first Build should leave it untouched.
TEST_F(MarkTest, AKindWithoutTexturesBuildsNothing)
{
    Ref<ProceduralMark> mark = NewMark(0);
    const int32_t built = DecalProjector::Statics().builtCount;
    mark->Build(7, surface);
    mark->kindTextures[3] = nullptr;
    mark->Build(3, surface);
    EXPECT_EQ(DecalProjector::Statics().builtCount, built);
    // No renderer, the projector still in place and a scale of 1 together show that Build stopped
    // before changing the object.
    EXPECT_FALSE(mark->GetComponent<KeltoEngine::Renderer>());
    EXPECT_TRUE(mark->GetComponent<DecalProjector>());
    EXPECT_EQ(Show(mark->get_transform()->get_localScale()), "(1.00, 1.00, 1.00)");
}
} // namespace MarkTests
