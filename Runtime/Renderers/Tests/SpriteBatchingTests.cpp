// Sprite batching on the recording device, through the batch collector's
// kind-4 routine.
#include "Runtime/Renderers/Testing/TestSpriteRenderer.h"

#include "Runtime/Renderers/Testing/MeshRenderingTestFixture.h"

#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/TextureServices.h"

#include "Runtime/Renderers/BatchCollector.h"

#include "Runtime/GraphicsDevice/Testing/RecordingNullBuffers.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
// Colour space callback for the colour test; with its value of 1 the batcher is expected to write
// linear colours.
int LinearColorSpace() { return 1; }

// Fixture for batches on the recording device. Item makes a renderer and the batch entry that
// points to it, and Batches turns the recorded calls into short strings that a test can compare
// with a list.
class SpriteBatchingTest : public MeshRenderingTest
{
protected:
    void TearDown() override
    {
        // The batch routine is registered globally rather than with one collector, so it is
        // removed here to keep it from reaching the next test.
        m_Renderers.clear();
        SetBatchRoutine(kBatchSpriteRenderer, nullptr, nullptr);
        MeshRenderingTest::TearDown();
    }

    // A sprite of vertexCount vertices (at least four; the first four form
    // its quad) and indexCount indices (a multiple of 3).
    static Sprite* NewSprite(uint32_t indexCount, uint32_t vertexCount = 4)
    {
        Sprite* sprite = KELTO_NEW(Sprite, kMemBaseObject)(kMemBaseObject, kRegisterNow);
        Object::AssignRuntimeInstanceID(sprite);
        sprite->ResetToDefaults();
        SpriteRenderData& data = sprite->GetRenderData();
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& corner : corners)
        {
            SpriteVertex vertex;
            vertex.pos = Vector3f(corner[0], corner[1], 0);
            // Moves each corner from -1..1 to 0..1, so the first corner has uv (0, 0) and the
            // third (1, 1).
            vertex.uv = Vector2f(corner[0] * 0.5f + 0.5f, corner[1] * 0.5f + 0.5f);
            data.vertices.push_back(vertex);
        }
        // Vertices past the fourth are copies of the last corner. They only raise the count, as no
        // index refers to them. A count below four would cut off corners that the quad's indices
        // still use.
        data.vertices.resize(vertexCount, data.vertices.back());
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        // The quad's six indices repeat until the count is reached: 2046 gives 341 whole quads, 3
        // gives just the first triangle, and 0 leaves the sprite without indices.
        for (uint32_t i = 0; i < indexCount; ++i)
            data.indices.push_back(quad[i % 6]);
        return sprite;
    }

    BatchInstanceData Item(Sprite* sprite, const ColorRGBA& color = ColorRGBA(1, 1, 1, 1), float x = 0)
    {
        // The fixture keeps the renderer alive, so the returned item may be copied freely and
        // stays valid until TearDown. Growth of the vector moves the owning pointers, not the
        // renderers.
        m_Renderers.push_back(std::make_unique<TestSpriteRenderer>(sprite, color));
        BatchInstanceData item;
        item.renderer = m_Renderers.back().get();
        item.worldMatrix.SetTranslate(Vector3f(x, 0, 0));
        return item;
    }

    static ChannelBindings SpriteChannels()
    {
        ChannelBindings channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
        channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
        return channels;
    }

    // "vertices, indices" of every batch released to the device, in order.
    std::vector<std::string> Batches() const
    {
        std::vector<std::string> batches;
        // Device() is not const, hence the cast, though the calls are only read. The prefix
        // "ReleaseChunk(" has 13 characters, and dropping it and the closing bracket turns
        // "ReleaseChunk(12, 18)" into "12, 18".
        for (const std::string& call : const_cast<SpriteBatchingTest*>(this)->Device().GetCalls())
            if (call.rfind("ReleaseChunk(", 0) == 0)
                batches.push_back(call.substr(13, call.size() - 14));
        return batches;
    }

    std::vector<std::unique_ptr<TestSpriteRenderer>> m_Renderers;
};
} // namespace

// A run is split before the sprite that would take it past 2048 indices or 65,536 vertices. In
// "one over", 2046 + 3 is 2049, so the second sprite opens a new batch and the third joins it: 8
// vertices, 9 indices. A sprite of 3000 indices exceeds the limit by itself and is still drawn,
// alone in its batch.
TEST_F(SpriteBatchingTest, RunsSplitAtTheIndexAndVertexLimits)
{
    struct Case
    {
        const char* name;
        // A plain number is an index count for a sprite of four vertices. Once the upper 16 bits
        // are set they hold the vertex count, and the index count is the lower 16.
        std::vector<uint32_t> sprites;
        std::vector<std::string> batches;
    } const cases[] = {
        {"three small sprites", {6, 6, 6}, {"12, 18"}},
        {"a big one between two small", {6, 3000, 6}, {"4, 6", "4, 3000", "4, 6"}},
        {"exactly full", {2046, 2}, {"8, 2048"}},
        {"one over", {2046, 3, 6}, {"4, 2046", "8, 9"}},
        // Sprite (vertices << 16 | indices): the 16-bit indices of a batch
        // reach 65,536 vertices at most.
        {"vertices exactly full", {32768u << 16 | 6, 32768u << 16 | 6}, {"65536, 12"}},
        {"vertices one over", {32768u << 16 | 6, 32769u << 16 | 6, 4u << 16 | 6}, {"32768, 6", "32773, 12"}},
    };
    const ChannelBindings channels = SpriteChannels();
    for (const Case& c : cases)
    {
        std::vector<BatchInstanceData> items;
        for (uint32_t sprite : c.sprites)
            items.push_back(Item(sprite >> 16 ? NewSprite(sprite & 0xFFFF, sprite >> 16) : NewSprite(sprite)));
        // Drops the calls of the previous case, so that Batches reports this one alone.
        Device().ClearCalls();
        BatchSpriteRenderers(items.data(), items.size(), channels);
        EXPECT_EQ(Batches(), c.batches) << c.name;
    }
}

TEST_F(SpriteBatchingTest, UnresolvedSpritesArePassedOverAndDrawnSpritesCarryTheFence)
{
    Sprite* first = NewSprite(6);
    Sprite* second = NewSprite(6);
    Sprite* empty = NewSprite(0);
    // The null sprite and the one without indices sit between the two drawable ones, to show that
    // skipping them does not break the run: the result is one batch of 8 vertices and 12 indices.
    std::vector<BatchInstanceData> items = {Item(first), Item(nullptr), Item(empty), Item(second)};
    Device().ClearCalls();
    BatchSpriteRenderers(items.data(), items.size(), SpriteChannels());
    EXPECT_EQ(Batches(), std::vector<std::string>{"8, 12"});
    EXPECT_TRUE(first->HasPendingFence());
    EXPECT_TRUE(second->HasPendingFence());
    // A skipped sprite gets no fence, since no draw uses its data.
    EXPECT_FALSE(empty->HasPendingFence());
    first->WaitForFence();
    EXPECT_FALSE(first->HasPendingFence());
    // Destruction waits for the fence too.
    Object::DeleteObject(second);
}

TEST_F(SpriteBatchingTest, ColoursAreWrittenIntoEveryVertexInTheActiveColourSpace)
{
    const ColorRGBA grey(0.5f, 0.5f, 0.5f, 0.5f);
    // 0.5 * 255 is 127.5, which rounds to 128 or 0x80. In linear space 0.214 * 255 rounds to 55 or
    // 0x37, while alpha is not converted and stays 0x80.
    EXPECT_EQ(PackSpriteColor(grey, false), 0x80808080u);
    EXPECT_EQ(PackSpriteColor(grey, true), 0x80373737u) << "0.5 gamma is 0.214 linear";
    // Red is in the lowest byte: 0.04 / 12.92 * 255 is about 0.8 and rounds to 1. Green at 1 and
    // blue at 2 both end as 0xff, and the mask leaves alpha out.
    EXPECT_EQ(PackSpriteColor(ColorRGBA(0.04f, 1.0f, 2.0f, 1.0f), true) & 0xffffffu, 0xffff01u)
        << "below 0.04045 divided by 12.92; 1 and above stay at least 1";

    TextureServices services;
    services.getActiveColorSpace = &LinearColorSpace;
    ScopedTextureServices linear(services);
    std::vector<BatchInstanceData> items = {Item(NewSprite(6), grey, 2.0f), Item(NewSprite(6), ColorRGBA(1, 0, 0, 1))};
    BatchSpriteRenderers(items.data(), items.size(), SpriteChannels());
    const std::vector<uint8_t>& vertices = Device().GetNullDynamicVBO().GetDrawnVertices();
    // Position, colour, uv: 24 bytes a vertex.
    ASSERT_EQ(vertices.size(), 8u * 24u);
    // Bytes in memory order, red first. The colour follows the 12 bytes of position, and the first
    // four vertices belong to the grey sprite, the rest to the red one.
    const uint8_t greyBytes[4] = {0x37, 0x37, 0x37, 0x80}, redBytes[4] = {255, 0, 0, 255};
    for (size_t v = 0; v < 8; ++v)
        EXPECT_EQ(std::memcmp(&vertices[v * 24 + 12], v < 4 ? greyBytes : redBytes, 4), 0) << v;
    // The floats are copied out of the byte buffer rather than read through a cast pointer. The
    // first corner is at x = -1 and the item moves it by 2, giving 1; its u is -1 * 0.5 + 0.5 = 0.
    float x = 0, u = 0;
    std::memcpy(&x, &vertices[0], 4);
    std::memcpy(&u, &vertices[16], 4);
    EXPECT_EQ(x, 1.0f) << "moved by the item's matrix";
    EXPECT_EQ(u, 0.0f);
}

TEST_F(SpriteBatchingTest, TheCollectorHandsSpriteRunsToTheRoutine)
{
    // Registers the sprite routine that the collector calls for a run of sprite renderers.
    InstallSpriteBatching();
    BatchCollector collector;
    const ChannelBindings channels = SpriteChannels();
    Device().ClearCalls();
    for (int i = 0; i < 3; ++i)
    {
        // The item ends with each pass of the loop, but its renderer lives on in the fixture, so
        // it is still there when the collector flushes.
        BatchInstanceData item = Item(NewSprite(6));
        collector.Add(*item.renderer, 0, channels, item.worldMatrix, 0);
    }
    // Flush has to come before the check, as it draws what the collector still holds.
    collector.Flush();
    EXPECT_EQ(Batches(), std::vector<std::string>{"12, 18"});

    // Without the routine each sprite is drawn on its own.
    SetBatchRoutine(kBatchSpriteRenderer, nullptr, nullptr);
    Device().ClearCalls();
    for (int i = 0; i < 2; ++i)
    {
        BatchInstanceData item = Item(NewSprite(6));
        collector.Add(*item.renderer, 0, channels, item.worldMatrix, 0);
    }
    collector.Flush();
    EXPECT_EQ(Batches(), (std::vector<std::string>{"4, 6", "4, 6"}));
}
