// Sprites and polygon paths written by the data builder and read back through
// the persistent manager.
#include "Runtime/Textures/Tests/TexturesTestFixture.h"

#include "Runtime/Textures/Polygon2D.h"
#include "Runtime/Textures/Sprite.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"
#include "Tools/DataBuilder/InMemoryForm.h"

#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectDefines.h"

#include "Runtime/Core/Tests/FileTestFolder.h"

#include "Runtime/Transfer/TransferFunctions.h"

namespace
{
// Stands in for the 2D polygon collider: it stores its paths as "m_Poly".
class PolygonPathsHolder : public NamedObject
{
    // The class ID given here is the one SetUp looks up before it registers the class, and the
    // class name is what a JSON description puts under "class".
    KELTO_DECLARE_OBJECT_WITH_ID(PolygonPathsHolder, NamedObject, 4070, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    PolygonPathsHolder(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    // One template body serves writing, reading and type tree generation, so the stored layout and
    // the described layout cannot drift apart. The base class goes first, which puts its fields
    // ahead of the paths in the stream. The string "m_Poly" is also the key used in the JSON
    // fields and in the type tree paths below.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Poly, "m_Poly");
    }

    Polygon2D m_Poly;
};
KELTO_IMPLEMENT_OBJECT(PolygonPathsHolder)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(PolygonPathsHolder)

class SpriteDataTest : public TexturesTest
{
protected:
    void SetUp() override
    {
        TexturesTest::SetUp();
        // SetUp runs before each test of the fixture and TearDown does not undo the registration,
        // so without this lookup the second test would register the class again.
        if (!FindClassInfo(PolygonPathsHolder::kClassID))
            PolygonPathsHolder::RegisterClass();
    }

    // Builds the description into the folder, then loads through a fresh
    // persistent manager; the manager goes in TearDown.
    void BuildAndOpen(const char* description)
    {
        {
            // The inner scope ends the builder's life before the test objects are destroyed and
            // the persistent manager is created.
            DataBuilder builder;
            std::string error;
            // A failed ASSERT leaves only this helper, not the calling test. m_Open is then still
            // false, so TearDown does not delete a manager that was never created.
            ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
            ASSERT_TRUE(builder.WriteFiles(m_Folder.Path())) << builder.GetError();
        }
        // Objects still in memory go before the manager exists, so what Load returns later has to
        // come from the written file.
        DestroyAllTestObjects();
        SetBasePath(m_Folder.Path());
        CreatePathNamePersistentManager();
        m_Open = true;
    }

    template<class T>
    T* Load(int32_t localID)
    {
        // localID is the "id" from the JSON description. The file name is fixed, so a description
        // passed to BuildAndOpen must call its file sharedassets0.assets. Dereference loads the
        // object on demand, and callers check the result for null.
        return PPtr<T>(GetPersistentManager()->GetInstanceIDFromPathAndFileID("sharedassets0.assets", localID))
            .Dereference();
    }

    void TearDown() override
    {
        if (m_Open)
        {
            // This undoes BuildAndOpen in reverse: loaded objects go while their manager still
            // exists, then the manager, then the base path.
            DestroyAllTestObjects();
            DeletePersistentManager();
            ClearBasePath();
        }
        TexturesTest::TearDown();
    }

    FileTestFolder m_Folder;
    bool m_Open = false;
};
} // namespace

TEST_F(SpriteDataTest, RectRenderDataLoadsWithUVsFromTheTransform)
{
    BuildAndOpen(R"({ "files": [ { "name": "sharedassets0.assets", "objects": [
        { "id": 1, "class": "Texture2D", "fields": { "m_Name": "atlas" },
          "pixels": { "width": 64, "height": 32, "pattern": "solid", "colors": [[255, 255, 255, 255]] } },
        { "id": 2, "class": "Sprite", "renderData": "rect",
          "fields": { "m_Name": "ship", "m_Rect": [16, 8, 32, 16], "m_Offset": [4, 0], "m_PixelsToUnits": 16,
                      "m_RD": { "texture": { "id": 1 } } } } ] } ] })");
    Sprite* sprite = Load<Sprite>(2);
    ASSERT_NE(sprite, nullptr);
    const SpriteRenderData& data = sprite->GetRenderData();
    // Only the sprite was requested, yet its UVs are finished. They need the texture's size, so
    // the texture reference must have been resolved during the load.
    EXPECT_FALSE(data.uvPending);
    EXPECT_EQ(data.textureRect, Rectf(16, 8, 32, 16));
    ASSERT_EQ(data.vertices.size(), 4u);
    ASSERT_EQ(data.indices.size(), 6u);
    // Pivot at pixel (36, 16): the rectangle spans x -20..12, y -8..8 pixels.
    const float expected[4][4] = {{-1.25f, -0.5f, 0.25f, 0.25f},
                                  {-1.25f, 0.5f, 0.25f, 0.75f},
                                  {0.75f, 0.5f, 0.75f, 0.75f},
                                  {0.75f, -0.5f, 0.75f, 0.25f}};
    // At 16 pixels per unit, x -20 and 12 become -1.25 and 0.75, and y -8 and 8 become -0.5 and
    // 0.5. The UVs are texture pixels over texture size: 16/64 and 48/64 across, 8/32 and 24/32
    // up. Corners run clockwise from the bottom left.
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(data.vertices[i].pos.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(data.vertices[i].pos.y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(data.vertices[i].uv.x, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(data.vertices[i].uv.y, expected[i][3]) << i;
    }
    Rectf rect;
    EXPECT_TRUE(sprite->GetTextureRect(rect));
}

TEST_F(SpriteDataTest, TightRenderDataCoversTheOpaquePixelsOnly)
{
    BuildAndOpen(R"({ "files": [ { "name": "sharedassets0.assets", "objects": [
        { "id": 1, "class": "Texture2D", "fields": { "m_IsReadable": true },
          "pixels": { "width": 32, "height": 32, "pattern": "softSpot" } },
        { "id": 2, "class": "Sprite", "renderData": "tight",
          "fields": { "m_Rect": [0, 0, 32, 32], "m_RD": { "texture": { "id": 1 } } } } ] } ] })");
    Sprite* sprite = Load<Sprite>(2);
    ASSERT_NE(sprite, nullptr);
    const SpriteRenderData& data = sprite->GetRenderData();
    ASSERT_GE(data.indices.size(), 6u);
    EXPECT_EQ(data.indices.size() % 3, 0u);
    // Both start beyond the limits checked below, so the first vertex replaces them. With no
    // vertices the limit checks would pass, but the index loop would then fail.
    float minX = 1, maxX = -1;
    for (const SpriteVertex& vertex : data.vertices)
    {
        minX = std::min(minX, vertex.pos.x);
        maxX = std::max(maxX, vertex.pos.x);
        // With 100 pixels per unit and the pivot at the centre of 32 pixels, a position of 0.08 is
        // 8 pixels right of centre, which gives 0.25 + 0.5 = 0.75.
        EXPECT_NEAR(vertex.uv.x, vertex.pos.x * 100 / 32 + 0.5f, 1e-5f);
    }
    // A round spot inside the square: the mesh stays within the rectangle
    // (plus the one-pixel outline) and is narrower than a plain quad's corners.
    EXPECT_GE(minX, -0.17f);
    EXPECT_LE(maxX, 0.17f);
    for (uint16_t index : data.indices)
        EXPECT_LT(index, data.vertices.size());
    for (size_t i = 0; i < data.indices.size(); i += 3)
    {
        const Vector3f& a = data.vertices[data.indices[i]].pos;
        const Vector3f& b = data.vertices[data.indices[i + 1]].pos;
        const Vector3f& c = data.vertices[data.indices[i + 2]].pos;
        // The expression is twice the signed area, negative for clockwise corners: (0,0), (0,1),
        // (1,0) gives -1. Zero is let through, so a degenerate triangle does not fail.
        EXPECT_LE((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0f) << "clockwise, facing -z";
    }
}

TEST_F(SpriteDataTest, RenderDataRefusals)
{
    struct Case
    {
        // The tail of the sprite's JSON object. It is spliced in after the class name, and the
        // closing brackets are added afterwards, so it must not close the object itself.
        const char* sprite;
        const char* error;
    } const cases[] = {
        {R"("renderData": "round", "fields": { "m_Rect": [0, 0, 4, 4], "m_RD": { "texture": { "id": 1 } } })",
         "unknown render data 'round'"},
        {R"("renderData": "rect", "fields": { "m_Rect": [0, 0, 4, 4] })", "needs a texture"},
        {R"("renderData": "rect", "fields": { "m_Rect": [0, 0, 0, 4], "m_RD": { "texture": { "id": 1 } } })",
         "needs a texture, a rectangle"},
        {R"("renderData": "tight", "fields": { "m_Rect": [0, 0, 4, 4], "m_RD": { "texture": { "id": 1 } } })",
         "found no opaque pixels"},
    };
    for (const Case& c : cases)
    {
        // The texture is wholly transparent, which is what makes the "tight" case find nothing to
        // cover. The other cases are refused for their own fields, whatever the pixels hold.
        const std::string description =
            std::string(R"({ "files": [ { "name": "sharedassets0.assets", "objects": [
                { "id": 1, "class": "Texture2D", "pixels": { "width": 4, "height": 4, "pattern": "solid",
                  "colors": [[0, 0, 0, 0]] } },
                { "id": 2, "class": "Sprite", )") +
            c.sprite + "} ] } ] }";
        DataBuilder builder;
        std::string error;
        EXPECT_FALSE(LoadJsonDescription(description, builder, error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    DataBuilder builder;
    std::string error;
    EXPECT_FALSE(LoadJsonDescription(
        R"({ "files": [ { "name": "a", "objects": [ { "class": "Texture2D", "renderData": "rect" } ] } ] })", builder,
        error));
    EXPECT_NE(error.find("of a Sprite"), std::string::npos) << error;
}

TEST_F(SpriteDataTest, PolygonPathsRoundTripThroughTheDataBuilder)
{
    // The paths hold three, zero and four points. Unequal lengths expose a mixed-up count, and the
    // empty one in the middle must keep its place.
    BuildAndOpen(R"({ "files": [ { "name": "sharedassets0.assets", "objects": [
        { "id": 3, "class": "PolygonPathsHolder", "fields": { "m_Poly": { "m_Paths": [
            [[0, 0], [2, 0], [2, 1]], [], [[-1.5, 0.25], [3, -4], [5, 6], [7, 8]] ] } } } ] } ] })");
    PolygonPathsHolder* holder = Load<PolygonPathsHolder>(3);
    ASSERT_NE(holder, nullptr);
    const Polygon2D& polygon = holder->m_Poly;
    ASSERT_EQ(polygon.GetPathCount(), 3u);
    EXPECT_EQ(polygon.GetPath(0).size(), 3u);
    EXPECT_TRUE(polygon.GetPath(1).empty());
    ASSERT_EQ(polygon.GetPath(2).size(), 4u);
    EXPECT_EQ(polygon.GetPath(2)[0].x, -1.5f);
    EXPECT_EQ(polygon.GetPath(2)[1].y, -4.0f);
    EXPECT_EQ(polygon.GetPath(2)[3].y, 8.0f);

    // A new polygon starts with one square path, so reading has to replace that default. Comparing
    // the bytes of both writes then covers every stored point.
    const std::vector<uint8_t> first = WriteInMemoryForm(*holder);
    PolygonPathsHolder* copy = NewTextureFromCode<PolygonPathsHolder>();
    ASSERT_TRUE(ReadInMemoryForm(*copy, first));
    EXPECT_EQ(WriteInMemoryForm(*copy), first);
    EXPECT_EQ(copy->m_Poly.GetPath(2)[2].x, 5.0f);

    TypeTree tree;
    GenerateTypeTree(*holder, tree, kTransferNoFlags);
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_Poly")->m_Type, "Polygon2D");
    // Each vector adds an "Array" and a "data" step to the path: the first pair reaches one path,
    // the second pair one point within it.
    const TypeTree* point = FindInTypeTreeByPath(tree, "m_Poly.m_Paths.Array.data.Array.data");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->m_Type, "Vector2f");
    EXPECT_NE(point->m_MetaFlag & 0x200000, 0u);
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_Poly.m_Paths.Array.data")->m_Type, "vector");
}
