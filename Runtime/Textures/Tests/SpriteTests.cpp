/*
 * Checks sprites and 2D polygons built directly in memory: their bounds and UV rectangles, the
 * moment vertex UVs are computed, the stored form, and outlines traced from texture alpha. Outline
 * tests fill a texture from an alpha function, lay a sprite over a rectangle of it, trace, and
 * then measure the resulting points. The order of steps matters for UVs: positions, transform and
 * settings are set first, and a later AwakeAfterLoad or UpdateUVs turns them into coordinates once
 * the texture exists. Where a message is expected, a ConsoleCapture is created before the call so
 * that the message can be counted.
 */
#include "Runtime/Textures/Tests/TexturesTestFixture.h"

#include "Runtime/Textures/Polygon2D.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"
#include "Tools/DataBuilder/InMemoryForm.h"

#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Tests/FileTestFolder.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
class SpriteTest : public TexturesTest
{
protected:
    Sprite* NewSprite() { return NewTextureFromCode<Sprite>(); }

    // An RGBA32 texture whose alpha at (x, y) is alpha(x, y); readable.
    Texture2D* NewAlphaTexture(int width, int height, const std::function<uint8_t(int, int)>& alpha)
    {
        Texture2D* texture = NewTexture();
        // ASSERT macros return without a value, so they cannot be used in a function that returns
        // a pointer; EXPECT records the failure and carries on.
        EXPECT_TRUE(texture->InitStorage(width, height, kTexFormatRGBA32, 0, 1, nullptr));
        uint8_t* pixels = texture->GetRawImageData();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Rows follow one another without gaps, four bytes to a pixel. In a texture 8
                // wide, pixel (3, 2) starts at (2 * 8 + 3) * 4 = 76.
                uint8_t* pixel = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
                // Colour is white everywhere, so alpha is the one thing that varies between
                // pixels.
                pixel[0] = pixel[1] = pixel[2] = 255;
                pixel[3] = alpha(x, y);
            }
        return texture;
    }

    // A sprite covering rect of texture, pivot centred, 100 pixels per unit.
    Sprite* NewSpriteOn(Texture2D* texture, const Rectf& rect)
    {
        Sprite* sprite = NewSprite();
        // The sprite's own rectangle and the render data's texture rectangle are separate values.
        // Both get the same rectangle here, which describes an untrimmed sprite; tests that need
        // trimming set them apart.
        sprite->SetRect(rect);
        sprite->GetRenderData().texture = texture;
        sprite->GetRenderData().textureRect = rect;
        return sprite;
    }
};

// Bounds of the outline points: min x, min y, max x, max y.
Vector4f PathBounds(const SpritePath& path)
{
    // The bounds start inside out so that the first point replaces all four values. An empty path
    // returns them unchanged, with the minimum above the maximum.
    Vector4f bounds(1e9f, 1e9f, -1e9f, -1e9f);
    for (const Vector2f& p : path)
        bounds = Vector4f(std::min(bounds.x, p.x), std::min(bounds.y, p.y), std::max(bounds.z, p.x),
                          std::max(bounds.w, p.y));
    return bounds;
}

void ExpectVector4Near(const Vector4f& actual, const Vector4f& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    EXPECT_NEAR(actual.w, expected.w, tolerance) << what;
}
} // namespace

TEST_F(SpriteTest, BoundsPaddingAndMinimumSize)
{
    Sprite* sprite = NewSprite();
    EXPECT_EQ(sprite->GetPixelsToUnits(), 100.0f);
    sprite->SetRect(Rectf(0, 0, 64, 32));
    const AABB bounds = sprite->GetBounds(1.0f, 2.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 1.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.y, 2.0f);
    // Extents are half sizes in units: 64 pixels at 100 per unit is 0.64 wide, hence 0.32, and 32
    // pixels high gives 0.16. The depth is 0.1 although the sprite is flat.
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 0.32f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.y, 0.16f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.z, 0.1f);
    sprite->SetOffset(Vector2f(10, -20));
    // The offset moves the pivot, so the bounds shift the opposite way: 10 pixels right becomes
    // -0.1 and 20 pixels down becomes 0.2. Without arguments the centre is worked out around zero.
    EXPECT_FLOAT_EQ(sprite->GetBounds().m_Center.x, -0.1f);
    EXPECT_FLOAT_EQ(sprite->GetBounds().m_Center.y, 0.2f);

    // Trimmed from 64 x 64 to 60 x 50 at (2, 4).
    sprite->SetRect(Rectf(0, 0, 64, 64));
    sprite->GetRenderData().textureRect = Rectf(2, 4, 60, 50);
    sprite->GetRenderData().textureRectOffset = Vector2f(2, 4);
    // Padding is left, bottom, right, top. The first two are the trim offset; the others are what
    // remains, 64 - 2 - 60 = 2 and 64 - 4 - 50 = 10.
    ExpectVector4Near(sprite->GetPadding(), Vector4f(2, 4, 2, 10), 0, "padding");

    sprite->SetBorder(Vector4f(8, 8, 8, 8));
    EXPECT_EQ(sprite->GetMinSize().x, 16.0f);
    EXPECT_EQ(sprite->GetMinSize().y, 16.0f);
    // Four different widths show which sides are added together: x with z gives 1 + 3 = 4, and y
    // with w gives 2 + 5 = 7. Equal borders would hide a wrong pairing.
    sprite->SetBorder(Vector4f(1, 2, 3, 5));
    EXPECT_EQ(sprite->GetMinSize().x, 4.0f);
    EXPECT_EQ(sprite->GetMinSize().y, 7.0f);
}

TEST_F(SpriteTest, UVRectanglesAndTextureRectTable)
{
    Texture2D* texture = NewAlphaTexture(128, 64, [](int, int) { return uint8_t(255); });
    // The outer UVs follow the trimmed rectangle: 2 to 62 across 128 pixels, 4 to 54 up 64. The
    // inner ones move in by the border from the full 64 x 64 rectangle, so they run from 8 to 56
    // both ways. Without a texture there is no size to divide by, and both cover 0 to 1.
    struct Case
    {
        const char* name;
        bool withTexture;
        uint32_t settings;
        Vector4f outer, inner;
        bool rectReadable;
    } const cases[] = {
        {"no texture", false, 0, Vector4f(0, 0, 1, 1), Vector4f(0, 0, 1, 1), true},
        {"rectangle-packed", true, 0, Vector4f(2 / 128.f, 4 / 64.f, 62 / 128.f, 54 / 64.f),
         Vector4f(8 / 128.f, 8 / 64.f, 56 / 128.f, 56 / 64.f), true},
        {"packed tightly", true, 1, Vector4f(2 / 128.f, 4 / 64.f, 62 / 128.f, 54 / 64.f),
         Vector4f(8 / 128.f, 8 / 64.f, 56 / 128.f, 56 / 64.f), false},
        {"packing mode 2", true, 2, Vector4f(2 / 128.f, 4 / 64.f, 62 / 128.f, 54 / 64.f),
         Vector4f(8 / 128.f, 8 / 64.f, 56 / 128.f, 56 / 64.f), true},
        {"tight with uv bit", false, 0x81, Vector4f(0, 0, 1, 1), Vector4f(0, 0, 1, 1), false},
        {"mode 3 is not tight", false, 3, Vector4f(0, 0, 1, 1), Vector4f(0, 0, 1, 1), true},
    };
    for (const Case& c : cases)
    {
        Sprite* sprite = NewSprite();
        sprite->SetRect(Rectf(0, 0, 64, 64));
        sprite->SetBorder(Vector4f(8, 8, 8, 8));
        SpriteRenderData& data = sprite->GetRenderData();
        data.textureRect = Rectf(2, 4, 60, 50);
        data.textureRectOffset = Vector2f(2, 4);
        // Settings 3 has bit 0 set just as 1 does, yet its rectangle is readable, so the packing
        // mode is compared as a whole value. 0x81 is still refused, so bit 7 plays no part in that
        // comparison.
        data.settingsRaw = c.settings;
        if (c.withTexture)
            data.texture = texture;
        ExpectVector4Near(sprite->GetOuterUV(), c.outer, 1e-6f, c.name);
        ExpectVector4Near(sprite->GetInnerUV(), c.inner, 1e-6f, c.name);
        // The starting value differs from the real rectangle, so the second check below shows that
        // a refused call does not hand the rectangle out anyway.
        Rectf rect(-1, -1, -1, -1);
        EXPECT_EQ(sprite->GetTextureRect(rect), c.rectReadable) << c.name;
        EXPECT_EQ(rect == Rectf(2, 4, 60, 50), c.rectReadable) << c.name;
    }
    EXPECT_STREQ(kSpriteNotRectanglePacked, "Sprite is not rectangle-packed. TextureRect is invalid.");
}

TEST_F(SpriteTest, UVsComeFromTheTransformOnlyWithBitSevenAndOnceTheTextureResolves)
{
    // The sprite refers to this ID before any object has it. The texture is later produced under
    // the same ID, and that is how the existing reference starts to resolve.
    constexpr int32_t kLateTextureID = 1000002;
    Sprite* sprite = NewSprite();
    SpriteRenderData& data = sprite->GetRenderData();
    SpriteVertex a, b;
    a.pos = Vector3f(-0.32f, -0.16f, 0);
    b.pos = Vector3f(0.32f, 0.16f, 0);
    data.vertices = {a, b};
    // The values are x scale, x offset, y scale, y offset, and they lead to texture pixels. For
    // the right vertex 0.32 * 100 + 32 = 64, and for its top 0.16 * 100 + 16 = 32.
    data.uvTransform = Vector4f(100, 32, 100, 16);
    data.texture.SetInstanceID(kLateTextureID);

    // Bit 7 clear: nothing to compute, never again pending.
    data.uvPending = true;
    sprite->AwakeAfterLoad(AwakeMode(0));
    EXPECT_FALSE(data.uvPending);
    EXPECT_EQ(data.vertices[1].uv.x, 0.0f);

    // Bit 7 set, texture not there yet: uv stay zero and pending.
    data.settingsRaw = kSpriteUVFromTransform;
    data.uvPending = true;
    // The pending mark has to survive a failed attempt, or the sprite would keep zero UVs after
    // its texture arrives.
    sprite->AwakeAfterLoad(AwakeMode(0));
    EXPECT_TRUE(data.uvPending);
    EXPECT_EQ(data.vertices[1].uv.x, 0.0f);

    auto* texture = static_cast<Texture2D*>(Object::Produce(ClassID::Texture2D, kLateTextureID, kMemBaseObject,
                                                            kRegisterNow));
    ASSERT_NE(texture, nullptr);
    texture->ResetToDefaults();
    // The size supplies the divisors: pixel (64, 32) over 64 x 32 gives UV (1, 1), and pixel (0,
    // 0) gives (0, 0).
    ASSERT_TRUE(texture->InitStorage(64, 32, kTexFormatRGBA32, 0, 1, nullptr));
    sprite->AwakeAfterLoad(AwakeMode(0));
    EXPECT_FALSE(data.uvPending);
    EXPECT_FLOAT_EQ(data.vertices[0].uv.x, 0.0f);
    EXPECT_FLOAT_EQ(data.vertices[0].uv.y, 0.0f);
    EXPECT_FLOAT_EQ(data.vertices[1].uv.x, 1.0f);
    EXPECT_FLOAT_EQ(data.vertices[1].uv.y, 1.0f);

    // A texture reload marks every sprite pending again.
    Texture::ReloadAllOnDevice(true, true, false);
    EXPECT_TRUE(data.uvPending);
    // UpdateUVs finishes the pending work directly, without another AwakeAfterLoad. It can do so
    // here because the texture is still loaded.
    data.UpdateUVs();
    EXPECT_FALSE(data.uvPending);
}

TEST_F(SpriteTest, TransferRoundTripsAndDropsTheUVs)
{
    Texture2D* texture = NewAlphaTexture(64, 32, [](int, int) { return uint8_t(255); });
    Sprite* sprite = NewSpriteOn(texture, Rectf(1, 2, 30, 20));
    sprite->SetName("ship");
    sprite->SetOffset(Vector2f(3, -4));
    sprite->SetBorder(Vector4f(1, 2, 3, 4));
    sprite->SetPixelsToUnits(32);
    sprite->SetExtrude(5);
    SpriteRenderData& data = sprite->GetRenderData();
    SpriteVertex v;
    v.pos = Vector3f(0.5f, -0.25f, 0.125f);
    // The UVs are not zero on purpose: the zero found in the copy then proves that they were left
    // out of the stream.
    v.uv = Vector2f(0.75f, 0.5f);
    data.vertices = {v, v, v};
    data.indices = {0, 1, 2}; // odd count: the stream aligns after it
    data.textureRectOffset = Vector2f(6, 7);
    // 0x41 leaves bit 7 clear, so no UVs are derived from the transform until the test switches
    // that bit on further down.
    data.settingsRaw = 0x41;
    data.uvTransform = Vector4f(9, 8, 7, 6);
    const std::vector<uint8_t> first = WriteInMemoryForm(*sprite);

    Sprite* copy = NewSprite();
    ASSERT_TRUE(ReadInMemoryForm(*copy, first));
    // Writing the copy again compares every stored field at once, including those with no check of
    // their own below.
    EXPECT_EQ(WriteInMemoryForm(*copy), first);
    const SpriteRenderData& read = copy->GetRenderData();
    EXPECT_STREQ(copy->GetName(), "ship");
    EXPECT_EQ(copy->GetRect(), Rectf(1, 2, 30, 20));
    EXPECT_EQ(copy->GetExtrude(), 5u);
    EXPECT_EQ(read.texture.GetInstanceID(), texture->GetInstanceID());
    ASSERT_EQ(read.vertices.size(), 3u);
    EXPECT_EQ(read.vertices[2].pos.z, 0.125f);
    EXPECT_EQ(read.vertices[2].uv.x, 0.0f); // only positions are stored
    EXPECT_EQ(read.indices.size(), 3u);
    EXPECT_EQ(read.settingsRaw, 0x41u);
    EXPECT_EQ(read.uvTransform.w, 6.0f);

    // Read again over a sprite whose uv were computed: they are computed again.
    copy->GetRenderData().settingsRaw = kSpriteUVFromTransform;
    copy->AwakeAfterLoad(AwakeMode(0));
    ASSERT_FALSE(read.uvPending);
    // The value comes from the stored transform and the texture width: (0.5 * 9 + 8) / 64 =
    // 0.1953125.
    const float computedU = read.vertices[2].uv.x;
    EXPECT_NE(computedU, 0.0f);
    // The sprite is read over itself. The stream carries positions without UVs, so the read must
    // mark them pending again instead of trusting the ones computed earlier.
    ASSERT_TRUE(ReadInMemoryForm(*copy, WriteInMemoryForm(*copy)));
    EXPECT_TRUE(read.uvPending);
    copy->AwakeAfterLoad(AwakeMode(0));
    EXPECT_EQ(read.vertices[2].uv.x, computedU);

    TypeTree tree;
    GenerateTypeTree(*sprite, tree, kTransferNoFlags);
    const TypeTree* vertex = FindInTypeTreeByPath(tree, "m_RD.vertices.Array.data");
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->m_Type, "SpriteVertex");
    EXPECT_EQ(vertex->m_Version, 2);
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_RD.textureRect")->m_Type, "Rectf");
    EXPECT_NE(FindInTypeTreeByPath(tree, "m_Offset")->m_MetaFlag & 0x200000, 0u);
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_Extrude")->m_Type, "unsigned int");
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_RD.texture")->m_Type, "PPtr<Texture2D>");
}

TEST_F(SpriteTest, LoadedIndicesThatCannotBeDrawnEmptyTheRenderData)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> indices;
        // The reason is matched inside a longer message that also names the sprite, so it has to
        // be the exact wording.
        const char* why; // null: kept
    } const cases[] = {
        {"whole triangles", {0, 1, 2, 2, 3, 0}, nullptr},
        {"index past the vertices", {0, 1, 4}, "an index refers to a vertex that does not exist"},
        {"partial triangle", {0, 1, 2, 3}, "its indices do not form whole triangles"},
    };
    for (const Case& c : cases)
    {
        Sprite* sprite = NewSprite();
        sprite->SetName("bad");
        // With four vertices the valid indices are 0 to 3, so the 4 in the second case is the
        // first value out of range. The third case has four indices, one more than a triangle.
        sprite->GetRenderData().vertices.resize(4);
        sprite->GetRenderData().indices = c.indices;
        // Writing does not refuse the bad indices. They reach the stream as they are, and the
        // check happens on reading.
        const std::vector<uint8_t> bytes = WriteInMemoryForm(*sprite);
        Sprite* copy = NewSprite();
        ConsoleCapture console;
        // Refused render data is not a failed read: the call still returns true and the object
        // stays usable, with its indices and vertices emptied together.
        ASSERT_TRUE(ReadInMemoryForm(*copy, bytes)) << c.name;
        const SpriteRenderData& read = copy->GetRenderData();
        if (!c.why)
        {
            EXPECT_EQ(console.WriteCount(), 0u) << c.name;
            EXPECT_EQ(read.indices, c.indices) << c.name;
            continue;
        }
        EXPECT_EQ(console.Count(std::string("The sprite 'bad' cannot be loaded: ") + c.why +
                                ". Its render data is left empty."),
                  1)
            << console.Text();
        EXPECT_TRUE(read.indices.empty()) << c.name;
        EXPECT_TRUE(read.vertices.empty()) << c.name;
    }
}

TEST_F(SpriteTest, OpaqueSquareTracesOneCentredPath)
{
    Texture2D* texture = NewAlphaTexture(32, 32, [](int, int) { return uint8_t(255); });
    Sprite* sprite = NewSpriteOn(texture, Rectf(0, 0, 32, 32));
    SpritePathList paths;
    sprite->GenerateOutline(200, true, paths, 0, 0.25f);
    ASSERT_EQ(paths.size(), 1u);
    // Half of 32 pixels at 100 per unit is 0.16. Negating the two minimums turns all four sides
    // into distances from the pivot, so one expected value fits each; the tolerance equals 2.5
    // pixels.
    const Vector4f bounds = PathBounds(paths[0]);
    // The outline lies about a pixel outside the 32 pixels.
    for (float edge : {-bounds.x, -bounds.y, bounds.z, bounds.w})
        EXPECT_NEAR(edge, 0.16f, 0.025f);
}

TEST_F(SpriteTest, OutlineFromAnUnreadableTextureLogsAndKeepsThePaths)
{
    Texture2D* texture = NewAlphaTexture(8, 8, [](int, int) { return uint8_t(255); });
    // Cleared only after the helper has written the pixels, so the texture has image data but may
    // not be read for an outline.
    texture->SetIsReadable(false);
    Sprite* sprite = NewSpriteOn(texture, Rectf(0, 0, 8, 8));
    // The list starts with two paths, one holding a point, so that clearing, replacing or
    // appending would show.
    SpritePathList paths(2);
    paths[1].push_back(Vector2f(7, 7));
    ConsoleCapture console;
    sprite->GenerateOutline(200, true, paths, 0, 0.25f);
    EXPECT_EQ(console.Count(kSpriteOutlineReadFailed), 1);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[1].size(), 1u);

    // Without a texture: nothing at all.
    sprite->GetRenderData().texture = static_cast<Texture2D*>(nullptr);
    // A missing texture is a quiet case: the list stays as it was and the message count is still
    // the one from the call above.
    sprite->GenerateOutline(200, true, paths, 0, 0.25f);
    EXPECT_EQ(paths.size(), 2u);
    EXPECT_EQ(console.Count(kSpriteOutlineReadFailed), 1);
}

TEST_F(SpriteTest, FractionalRectanglesCoverTheWholePixelsTheyTouch)
{
    // Columns 2..5 opaque; the rectangle starts half-way into column 2 and
    // ends half-way into column 5, so the traced block still holds them all.
    Texture2D* texture = NewAlphaTexture(16, 16, [](int x, int) { return uint8_t(x >= 2 && x <= 5 ? 255 : 0); });
    Sprite* whole = NewSpriteOn(texture, Rectf(2, 0, 4, 16));
    // The rectangle spans 2.5 to 5.5. Rounding the start down and the end up gives 2 to 6, the
    // same four columns as the whole rectangle.
    Sprite* fractional = NewSpriteOn(texture, Rectf(2.5f, 0, 3, 16));
    SpritePathList wholePaths, fractionalPaths;
    whole->GenerateOutline(200, true, wholePaths, 0, 0.0f);
    fractional->GenerateOutline(200, true, fractionalPaths, 0, 0.0f);
    ASSERT_EQ(wholePaths.size(), 1u);
    ASSERT_EQ(fractionalPaths.size(), 1u);
    const Vector4f a = PathBounds(wholePaths[0]), b = PathBounds(fractionalPaths[0]);
    EXPECT_FLOAT_EQ(b.z - b.x, a.z - a.x);
    EXPECT_FLOAT_EQ(b.w - b.y, a.w - a.y);

    // Rectangles outside the texture (or not numbers) read no pixels.
    for (const Rectf& outside : {Rectf(1e4f, 0, 8, 8), Rectf(0, 40, 8, 8), Rectf(-20, 0, 8, 8),
                                 Rectf(std::nanf(""), 0, 8, 8), Rectf(0, 0, 3e9f, 8)})
    {
        // The list covers a rectangle to the right, above and to the left of the texture, one that
        // is not a number, and a width of 3e9, which does not fit in a 32-bit int. Whatever block
        // comes back must stay within 16 x 16 and hold exactly as many pixels as its size says.
        SpritePixelBlock block;
        ASSERT_TRUE(ReadSpritePixelBlock(*texture, outside, block));
        EXPECT_LE(block.x0 + block.width, 16);
        EXPECT_LE(block.y0 + block.height, 16);
        EXPECT_EQ(block.pixels.size(), size_t(block.width) * size_t(block.height));
        SpritePathList paths;
        // Nothing is expected of the paths here; tracing the same rectangle only has to come to an
        // end.
        NewSpriteOn(texture, outside)->GenerateOutline(200, true, paths, 0, 0.0f);
    }
}

TEST_F(SpriteTest, ExtrusionIsClampedToOneToThirtyTwoPixels)
{
    // One opaque pixel in the middle of a wide transparent field.
    Texture2D* texture = NewAlphaTexture(128, 128, [](int x, int y) { return uint8_t(x == 64 && y == 64 ? 255 : 0); });
    Sprite* sprite = NewSpriteOn(texture, Rectf(0, 0, 128, 128));
    // Measures the traced width for one extrusion. The opaque pixel is at 64 in a field of 128, so
    // even 40 pixels to each side would fit, and an equal width for 32 and 40 comes from the clamp
    // and not from the texture's edge.
    auto width = [&](int extrude) {
        SpritePathList paths;
        sprite->GenerateOutline(200, true, paths, extrude, 0.0f);
        EXPECT_EQ(paths.size(), 1u);
        // EXPECT does not stop the lambda, so an empty list has to be caught before paths[0] is
        // used.
        if (paths.empty())
            return 0.0f;
        const Vector4f bounds = PathBounds(paths[0]);
        return bounds.z - bounds.x;
    };
    EXPECT_FLOAT_EQ(width(40), width(32));
    // The width still grows between 20 and 32, so the limit does not set in earlier. The checks
    // after it do the same for the lower end: 0 counts as 1, while 2 is wider than 1.
    EXPECT_GT(width(32), width(20));
    EXPECT_FLOAT_EQ(width(0), width(1));
    EXPECT_GT(width(2), width(1));
    sprite->SetExtrude(40);
    // A negative argument selects the sprite's own extrusion. That is 40 here, and it goes through
    // the same clamp.
    EXPECT_FLOAT_EQ(width(-1), width(32));
}

TEST_F(SpriteTest, PolygonPathCases)
{
    const Vector2f square[] = {Vector2f(-1, -1), Vector2f(-1, 1), Vector2f(1, 1), Vector2f(1, -1)};
    Polygon2D polygon;
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    ASSERT_EQ(polygon.GetPath(0).size(), 4u);
    // A default polygon is one square path, clockwise from the bottom left. Comparing bytes checks
    // both the values and the order of the points.
    EXPECT_EQ(std::memcmp(polygon.GetPath(0).data(), square, sizeof(square)), 0);

    // Growing the list keeps the existing path and adds empty ones behind it.
    polygon.SetPathCount(3);
    EXPECT_EQ(polygon.GetPath(0).size(), 4u);
    EXPECT_TRUE(polygon.GetPath(1).empty());
    EXPECT_TRUE(polygon.GetPath(2).empty());

    const Vector2f triangle[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    polygon.SetPathCount(0);
    // Index 0 is accepted on an empty list and creates the first path, although the index equals
    // the count.
    polygon.SetPath(0, triangle, 3);
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_EQ(polygon.GetPath(0).size(), 3u);

    polygon.SetPathCount(2);
    ConsoleCapture console;
    for (int index : {2, -1})
    {
        // With two paths an index equal to the count is refused, as is a negative one. Each
        // refusal logs one message and leaves both paths alone, so the count below is 2.
        polygon.SetPath(index, square, 4);
        EXPECT_EQ(polygon.GetPathCount(), 2u);
        EXPECT_EQ(polygon.GetPath(0).size(), 3u);
        EXPECT_TRUE(polygon.GetPath(1).empty());
    }
    EXPECT_EQ(console.Count(kPolygonPathIndexOutOfBounds), 2);
    polygon.SetPath(1, square, 4);
    EXPECT_EQ(polygon.GetPath(1).size(), 4u);

    polygon.Reset();
    EXPECT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_EQ(std::memcmp(polygon.GetPath(0).data(), square, sizeof(square)), 0);
}

TEST_F(SpriteTest, PolygonFromSpriteIsShiftedByTheOffset)
{
    Texture2D* texture = NewAlphaTexture(32, 32, [](int, int) { return uint8_t(255); });
    Sprite* sprite = NewSpriteOn(texture, Rectf(0, 0, 32, 32));
    Polygon2D plain, shifted;
    plain.GenerateFromSprite(*sprite, Vector2f(0, 0), 200, true, 0.25f);
    // Both polygons trace the same sprite with the same settings, so their points correspond by
    // index and differ only by the offset, which is added in units.
    shifted.GenerateFromSprite(*sprite, Vector2f(1, 0), 200, true, 0.25f);
    ASSERT_EQ(plain.GetPathCount(), 1u);
    ASSERT_EQ(shifted.GetPathCount(), 1u);
    ASSERT_EQ(plain.GetPath(0).size(), shifted.GetPath(0).size());
    for (size_t i = 0; i < plain.GetPath(0).size(); ++i)
    {
        EXPECT_FLOAT_EQ(shifted.GetPath(0)[i].x, plain.GetPath(0)[i].x + 1);
        EXPECT_FLOAT_EQ(shifted.GetPath(0)[i].y, plain.GetPath(0)[i].y);
    }
    // Without a texture the list is left empty.
    sprite->GetRenderData().texture = static_cast<Texture2D*>(nullptr);
    // The polygon held a path from the call before, so this also shows that old paths are dropped.
    // GenerateOutline behaves differently and leaves the caller's list alone.
    shifted.GenerateFromSprite(*sprite, Vector2f(1, 0), 200, true, 0.25f);
    EXPECT_EQ(shifted.GetPathCount(), 0u);
}

namespace
{
// Counts the deletion notices it receives. The test keeps its recorders on the stack, so they
// outlive the sprite and can be inspected after it is gone.
struct DeletionRecorder : MeshUser
{
    int deleted = 0;
    void OnMeshChanged() override {}
    void OnMeshDeleted() override { ++deleted; }
};
} // namespace

TEST_F(SpriteTest, DestructionWaitsForTheFenceAndTellsTheUsers)
{
    Sprite* sprite = NewSprite();
    DeletionRecorder first, second;
    sprite->GetUsers().Add(first);
    sprite->GetUsers().Add(second);
    // The sprite is deleted while it still holds a fence, so the deletion has to deal with that
    // before the object goes.
    sprite->SetPendingFence(m_Device->InsertCPUFence());
    EXPECT_TRUE(sprite->HasPendingFence());
    Object::DeleteObject(sprite);
    EXPECT_EQ(first.deleted, 1);
    EXPECT_EQ(second.deleted, 1);
    // Deletion also takes the users out of the sprite's list, so a recorder that lives on keeps no
    // link into a destroyed object.
    EXPECT_FALSE(first.GetMeshUserNode().IsLinked());
}
