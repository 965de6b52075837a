// The text mesh component: placement of the laid-out block, rebuilds and the renderer hand-over.
#include "Runtime/Text/Tests/TextComponentTestFixture.h"

#include "Runtime/Text/CachedTextMesh.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"
#include "Runtime/Text/TextMesh.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"

#include <algorithm>
#include <vector>

namespace
{
// Ten letters of 10 on two lines: a block 100 wide and 20 high.
const char* const kBlockText = "abcdefghij\nabcdefghij";

// Axis-aligned extent of a mesh's vertices, filled by MeshSpan and also used for the expected
// values in the placement cases.
struct Span
{
    float minX, maxX, minY, maxY, minZ, maxZ;
};

// Starts from inverted limits, so the first vertex sets every bound. A mesh without vertices
// returns minimum 1e9 and maximum -1e9, which matches none of the expected spans.
Span MeshSpan(Mesh& mesh)
{
    std::vector<Vector3f> v(mesh.GetVertexCount());
    mesh.GetVertices(v.data());
    Span s{1e9f, -1e9f, 1e9f, -1e9f, 1e9f, -1e9f};
    for (const Vector3f& p : v)
    {
        s.minX = std::min(s.minX, p.x), s.maxX = std::max(s.maxX, p.x);
        s.minY = std::min(s.minY, p.y), s.maxY = std::max(s.maxY, p.y);
        s.minZ = std::min(s.minZ, p.z), s.maxZ = std::max(s.maxZ, p.z);
    }
    return s;
}

// The components in more are added before the TextMesh, so by default a renderer is already there
// when it arrives. The font is set last, and callers that count rebuilds take their starting value
// after this returns.
TextMesh* NewTextMesh(Font* font, std::initializer_list<const char*> more = {"MeshRenderer"})
{
    Kelto::GameObject* gameObject = Kelto::CreateGameObject("text", {"Transform"});
    for (const char* name : more)
        Kelto::AddComponent(*gameObject, name, nullptr);
    TextMesh* textMesh = static_cast<TextMesh*>(Kelto::AddComponent(*gameObject, "TextMesh", nullptr));
    textMesh->SetFont(PPtr<Font>(font));
    return textMesh;
}

TEST_F(TextComponentTest, TextMeshPlacesTheBlockByAnchorAndAlignment)
{
    Font* font = NewLayoutTestFont();
    font->SetPixelScale(0.1f);
    // Pixel scale 0.1 turns the 100 by 20 block into 10 by 2, with y upward. Anchor 0 puts the top
    // left corner at the origin (x 0 to 10, y -2 to 0), 4 the centre and 8 the bottom right
    // corner. Both lines are equally wide, so alignment 0 and 1 give the same span under anchor 4.
    const struct
    {
        int16_t anchor, alignment;
        float offsetZ;
        Span span;
    } kCases[] = {
        {0, 0, 0, {0, 10, -2, 0, 0, 0}},
        {4, 0, 0, {-5, 5, -1, 1, 0, 0}},
        {4, 1, 0, {-5, 5, -1, 1, 0, 0}},
        {8, 2, 0.5f, {-10, 0, 0, 2, 0.5f, 0.5f}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor << " alignment " << c.alignment);
        // A new object for each case keeps anchor, alignment and offset from carrying over.
        TextMesh* textMesh = NewTextMesh(font);
        textMesh->SetAnchor(c.anchor);
        textMesh->SetAlignment(c.alignment);
        textMesh->SetOffsetZ(c.offsetZ);
        textMesh->SetText(kBlockText);
        const Span s = MeshSpan(*textMesh->GetMesh());
        EXPECT_NEAR(s.minX, c.span.minX, 1e-5f);
        EXPECT_NEAR(s.maxX, c.span.maxX, 1e-5f);
        EXPECT_NEAR(s.minY, c.span.minY, 1e-5f);
        EXPECT_NEAR(s.maxY, c.span.maxY, 1e-5f);
        EXPECT_FLOAT_EQ(s.minZ, c.span.minZ);
        EXPECT_FLOAT_EQ(s.maxZ, c.span.maxZ);
        // The stored bounds must follow the new vertices too, not just the vertex data.
        EXPECT_NEAR(textMesh->GetMesh()->GetBounds().GetMax().x, c.span.maxX, 1e-5f);
    }
}

TEST_F(TextComponentTest, TextMeshRebuildsOnlyForANewText)
{
    TextMesh* textMesh = NewTextMesh(NewLayoutTestFont());
    // Creation and SetFont may already have rebuilt, so only the difference counts: two calls with
    // the same text must add one.
    const int32_t before = textMesh->GetRebuildCount();
    textMesh->SetText("abc");
    textMesh->SetText("abc");
    EXPECT_EQ(textMesh->GetRebuildCount(), before + 1);
    MeshRenderer* renderer = textMesh->GetGameObjectPtr()->QueryComponent<MeshRenderer>();
    EXPECT_EQ(renderer->GetSharedMeshID(), textMesh->GetMeshID());
}

// The text is set while no renderer exists, so the mesh must be kept and handed over when one is
// added. The unchanged count shows that the hand-over reuses the built mesh.
TEST_F(TextComponentTest, ARendererAddedLaterGetsTheMeshWithoutARebuild)
{
    // The text mesh requires a renderer: take the one it came with away first.
    TextMesh* textMesh = NewTextMesh(NewLayoutTestFont(), {});
    Kelto::DestroyObjectChecked(textMesh->GetGameObjectPtr()->QueryComponent<MeshRenderer>(), true);
    ASSERT_EQ(textMesh->GetGameObjectPtr()->QueryComponent<MeshRenderer>(), nullptr);
    textMesh->SetText("abc");
    const int32_t rebuilds = textMesh->GetRebuildCount();
    auto* renderer = static_cast<MeshRenderer*>(Kelto::AddComponent(*textMesh->GetGameObjectPtr(), "MeshRenderer", nullptr));
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetSharedMeshID(), textMesh->GetMeshID());
    EXPECT_EQ(textMesh->GetRebuildCount(), rebuilds);
}

TEST_F(TextComponentTest, AnInactiveTextMeshBuildsNothingUntilItsTextIsSet)
{
    // No SetFont call follows in this test, so the text mesh depends on the default font.
    TextMeshCache::SetDefaultFont(NewLayoutTestFont());
    Kelto::GameObject* gameObject = Kelto::CreateGameObjectWithHideFlags("hidden", false, 0, {"Transform", "TextMesh"});
    TextMesh* textMesh = gameObject->QueryComponent<TextMesh>();
    ASSERT_NE(textMesh, nullptr);
    EXPECT_EQ(textMesh->GetMeshID(), 0);
    EXPECT_EQ(textMesh->GetRebuildCount(), 0);
    textMesh->SetText("ab");
    ASSERT_NE(textMesh->GetMeshID(), 0);
    // Two letters and the end quad, four vertices each: 3 * 4 = 12.
    EXPECT_EQ(textMesh->GetMesh()->GetVertexCount(), 12u);
}
} // namespace
