// Mesh buffers of the OpenGL ES 2.0 device on Mesa: four coloured quads
// drawn through a GLES2VBO land in their quadrants whichever way the data
// is kept (GL buffers, client arrays, quads converted), the buffer keeps its
// own indices, and a lost context is recovered from the kept data. The
// device's streamed buffer draws the same quadrants from a chunk.

#include "GfxDeviceGLES20TestFixture.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GLES/DynamicBufferRingGLES20.h"
#include "Runtime/GraphicsDevice/GLES/DynamicGLES2VBO.h"
#include "Runtime/GraphicsDevice/GLES/GLES2VBO.h"
#include "Runtime/GraphicsDevice/GLES/GlslCompileGLES.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <set>
#include <utility>

namespace
{
// Sixteen bytes with no padding: the position at 0 and the colour at 12. The tests rely on this,
// as Data gives these offsets by hand and StreamQuadrants copies whole vertices into a chunk of
// the same stride.
struct Vertex
{
    float position[3];
    uint8_t colour[4];
};

// Each channel is 0 or 255, so a pixel read back can be compared exactly, without rounding. The
// four colours differ from each other and from the black clear, so a missing or misplaced quad
// shows up.
const uint8_t kQuadrantColours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};

// Quadrant q (x = q % 2, y = q / 2) as one quad of its own colour.
std::vector<Vertex> QuadrantVertices()
{
    std::vector<Vertex> vertices;
    for (int q = 0; q < 4; ++q)
    {
        // Quadrant 0 starts at (-1, -1) and quadrant 3 at (0, 0). Each quad is one unit wide and
        // high, so the four tile the range -1 to 1 in both axes without overlapping.
        const float x0 = q % 2 ? 0.0f : -1.0f, y0 = q / 2 ? 0.0f : -1.0f;
        // The corners run round the quad, not in zigzag. Corners 0, 1, 2 and 0, 2, 3 are therefore
        // its two triangles, which share the diagonal from corner 0 to corner 2.
        const float corners[4][2] = {{x0, y0}, {x0 + 1, y0}, {x0 + 1, y0 + 1}, {x0, y0 + 1}};
        for (const auto& c : corners)
        {
            Vertex v = {{c[0], c[1], 0.0f}, {}};
            std::memcpy(v.colour, kQuadrantColours[q], 4);
            vertices.push_back(v);
        }
    }
    return vertices;
}

// The four quadrant quads as indexed triangles.
std::vector<uint16_t> QuadrantTriangleIndices()
{
    std::vector<uint16_t> indices;
    // Each b is the first vertex of a quad. For b = 4 the indices are 4, 5, 6, 4, 6, 7, and the
    // four quads give 24 in all.
    for (uint16_t b = 0; b < 16; b += 4)
        indices.insert(indices.end(), {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)});
    return indices;
}

// Holds what the tests share: how vertex channels feed the shader, how a vertex array is described
// to a buffer, and the check that a draw filled all four quadrants. The draw is passed in as a
// function, so mesh buffers and streamed chunks are judged by the same pixels.
class GLES2VBOTest : public GfxDeviceGLES20Test
{
protected:
    static ChannelBindings Bindings()
    {
        ChannelBindings bindings;
        bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
        bindings.Bind(kShaderChannelColor, kVertexCompColor);
        return bindings;
    }

    // The result only points into the vector. The vector has to stay alive and keep its size until
    // SetVertexData has been called with it.
    static VertexBufferData Data(const std::vector<Vertex>& vertices)
    {
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        // The second value is the byte offset within a vertex: the colour follows three 4-byte
        // floats.
        data.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
        data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
        data.streams[0].stride = sizeof(Vertex);
        data.buffer = reinterpret_cast<const uint8_t*>(vertices.data());
        // For the quadrants this is 16 vertices of 16 bytes, 256 bytes.
        data.bufferSize = uint32_t(vertices.size() * sizeof(Vertex));
        data.vertexCount = uint32_t(vertices.size());
        return data;
    }

    // Clears to black, draws, and checks a point in each triangle of each
    // quadrant's quad.
    void ExpectQuadrants(const std::function<void()>& draw, const std::string& what)
    {
        // The clear removes the pixels of the draw before. Without it, a second draw that did
        // nothing would still pass.
        Device().Clear(kGfxClearColor, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
        UseFixedFunction();
        draw();
        for (int q = 0; q < 4; ++q)
        {
            // The centre of the quadrant: for a display of 64 pixels, 16 or 48 on each axis.
            const int x = q % 2 ? kDisplaySize * 3 / 4 : kDisplaySize / 4;
            const int y = q / 2 ? kDisplaySize * 3 / 4 : kDisplaySize / 4;
            // The centre lies on the diagonal that the quad's two triangles share. The point at
            // (-2, 1) falls on the side of corners 0, 2, 3 and the one at (1, -2) on the side of
            // corners 0, 1, 2, so losing either triangle fails the check.
            for (const auto& offset : {std::pair(-2, 1), std::pair(1, -2)})
            {
                uint8_t pixel[4];
                // A failed assertion returns from this helper only; the calling test goes on.
                ASSERT_TRUE(Device().ReadbackPixels(x + offset.first, y + offset.second, 1, 1, pixel));
                // As vectors of int the whole pixel is compared at once, and a failure prints
                // numbers instead of characters.
                EXPECT_EQ(std::vector<int>(pixel, pixel + 4),
                          std::vector<int>(kQuadrantColours[q], kQuadrantColours[q] + 4))
                    << what << ", quadrant " << q << " at " << offset.first << ", " << offset.second;
            }
        }
    }
};

// Runs the same four quads through each way of keeping the data. A case fills a buffer, checks
// where the vertices ended up, then checks the pixels, the triangle statistics and the recorded
// glDrawElements call. The quad case in GL also checks when converted indices are uploaded.
TEST_F(GLES2VBOTest, QuadsDrawTheSameWhereverTheDataLives)
{
    // This comes before the global caps are changed, so the early return leaves nothing to
    // restore.
    if (!MakeDevice())
        return;
    const std::vector<Vertex> vertices = QuadrantVertices();
    // The last two fields are expectations: whether the vertices live in GL, and how many vertex
    // buffers that takes. It is none for client arrays, one for static data and three for a
    // dynamic stream.
    const struct
    {
        const char* name;
        bool clientArrays;
        bool dynamic;
        bool quads;
        bool inGL;
        int buffers;
    } cases[] = {
        {"static triangles", false, false, false, true, 1},
        {"static quads through a GL index buffer", false, false, true, true, 1},
        {"dynamic quads on client arrays", true, true, true, false, 0},
        {"dynamic triangles in three buffers", false, true, false, true, 3},
    };
    // The caps are global and shared with the other tests, so the values found here are put back
    // after the loop.
    const GraphicsCaps saved = g_GraphicsCaps;
    for (const auto& c : cases)
    {
        // Set before the buffer is created and filled, because the storage it leads to is checked
        // straight after filling.
        g_GraphicsCaps.useClientArraysForDynamic = c.clientArrays;
        VBO* vbo = Device().CreateVBO();
        // In the table, client memory needs both the dynamic mode and the cap. The dynamic
        // triangles run with the cap off and are expected in GL.
        vbo->SetStreamMode(0, c.dynamic ? kStreamModeDynamic : kStreamModeNoAccess);
        vbo->SetVertexData(Data(vertices));
        std::vector<uint16_t> indices;
        for (uint16_t q = 0; q < 4; ++q)
        {
            const uint16_t b = uint16_t(q * 4);
            // For q = 1 a quad adds 4, 5, 6, 7 and triangles add 4, 5, 6, 4, 6, 7. The buffer thus
            // gets 16 or 24 indices for the same picture.
            if (c.quads)
                indices.insert(indices.end(), {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 3)});
            else
                indices.insert(indices.end(), {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)});
        }
        IndexBufferData indexData;
        indexData.indices = indices.data();
        indexData.count = uint32_t(indices.size());
        vbo->SetIndexData(indexData);
        // The buffer keeps its own copy: the owner's indices may change.
        std::fill(indices.begin(), indices.end(), uint16_t(0xFFFF));

        // The cast is unchecked and relies on this device's CreateVBO making a GLES2VBO.
        GLES2VBO& gles = static_cast<GLES2VBO&>(*vbo);
        EXPECT_EQ(gles.IsVertexDataInGL(), c.inGL) << c.name;
        EXPECT_EQ(gles.GetVertexBufferCount(), c.buffers) << c.name;
        // The statistics add up over draws, so only the difference across this one draw is
        // compared.
        const int trianglesBefore = Device().GetFrameStats().draw.triangles;
        std::vector<std::string> calls;
        ExpectQuadrants(
            [&] {
                // Recording sits inside the draw function, so the calls kept are the draw's own,
                // without those of the clear and the readback.
                calls = Record([&] {
                    vbo->Draw(Bindings(), 0, uint32_t(indexData.count), c.quads ? kPrimitiveQuads : kPrimitiveTriangles,
                              0, 16);
                });
            },
            c.name);
        // Four quads of two triangles each, whether they came as 16 quad indices or 24 triangle
        // indices.
        EXPECT_EQ(Device().GetFrameStats().draw.triangles - trianglesBefore, 8) << c.name;
        // rfind with position 0 can only match at the start of the string, so this is a prefix
        // test.
        const auto draw = std::find_if(calls.begin(), calls.end(),
                                       [](const std::string& s) { return s.rfind("glDrawElements", 0) == 0; });
        ASSERT_NE(draw, calls.end()) << c.name;
        // The count is 24 for quads too, as 16 quad indices become 4 * 6 triangle indices. The
        // last character is cut from both sides, so the comparison stops before the fourth
        // argument, which is an offset into a buffer or an address and differs between the cases.
        const std::string call = Call("glDrawElements", {GL_TRIANGLES, 24, GL_UNSIGNED_SHORT});
        EXPECT_EQ(draw->substr(0, call.size() - 1), call.substr(0, call.size() - 1)) << c.name;
        if (c.quads && c.inGL)
        {
            // Converted quads are uploaded once, not on every draw; new indices upload again.
            const auto uploads = [&] {
                // Draws once more and counts the glBufferData calls made during that draw. The
                // lambda is called twice below, each time with another expected count.
                const std::vector<std::string> again = Record(
                    [&] { vbo->Draw(Bindings(), 0, uint32_t(indexData.count), kPrimitiveQuads, 0, 16); });
                return std::count_if(again.begin(), again.end(),
                                     [](const std::string& s) { return s.rfind("glBufferData", 0) == 0; });
            };
            // The draw inside ExpectQuadrants has already uploaded the converted indices, so this
            // one must find them ready.
            EXPECT_EQ(uploads(), 0) << c.name;
            // The indices were overwritten with 0xFFFF above, so they are written again as 0 to
            // 15. The vector keeps its size, so the pointer in indexData still holds.
            std::iota(indices.begin(), indices.end(), uint16_t(0)); // the same four quads
            vbo->SetIndexData(indexData);
            // The upload is expected within the draw, since the recording does not cover
            // SetIndexData itself.
            EXPECT_EQ(uploads(), 1) << c.name;
        }
        Device().DeleteVBO(vbo);
    }
    g_GraphicsCaps = saved;
}

// The channels' arrays are formed once per layout: new vertex data with
// another layout (colour first, a wider stride) draws the same pixels, from
// GL buffers and from client memory.
TEST_F(GLES2VBOTest, NewVertexLayoutIsDrawnWithItsOwnOffsets)
{
    if (!MakeDevice())
        return;
    const std::vector<Vertex> vertices = QuadrantVertices();
    // Twenty bytes: the colour at 0, an undrawn float at 4 and the position at 8. Both offsets and
    // the stride differ from those of Vertex, so arrays left over from the first layout would read
    // the wrong bytes.
    struct Reordered
    {
        uint8_t colour[4];
        float padding;
        float position[3];
    };
    // The elements start zeroed, so the padding that is never written below has a defined value.
    std::vector<Reordered> reordered(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        std::memcpy(reordered[i].colour, &vertices[i].colour, 4);
        std::memcpy(reordered[i].position, &vertices[i].position, 12);
    }
    VertexBufferData other;
    // Positions move from offset 0 to 8 and colours from 12 to 0. These values have to follow the
    // member order of Reordered.
    other.channels[kShaderChannelVertex] = {0, 8, kChannelFormatFloat, 3};
    other.channels[kShaderChannelColor] = {0, 0, kChannelFormatColor, 4};
    other.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    other.streams[0].stride = sizeof(Reordered);
    other.buffer = reinterpret_cast<const uint8_t*>(reordered.data());
    other.bufferSize = uint32_t(reordered.size() * sizeof(Reordered));
    other.vertexCount = uint32_t(reordered.size());
    const std::vector<uint16_t> indices = QuadrantTriangleIndices();
    // Both layouts keep the vertices in the same order, so one set of indices serves every draw of
    // this test.
    IndexBufferData indexData;
    indexData.indices = indices.data();
    indexData.count = uint32_t(indices.size());

    const GraphicsCaps saved = g_GraphicsCaps;
    for (const bool clientArrays : {false, true})
    {
        SCOPED_TRACE(clientArrays ? "client arrays" : "GL buffers");
        g_GraphicsCaps.useClientArraysForDynamic = clientArrays;
        VBO* vbo = Device().CreateVBO();
        vbo->SetStreamMode(0, clientArrays ? kStreamModeDynamic : kStreamModeNoAccess);
        vbo->SetVertexData(Data(vertices));
        vbo->SetIndexData(indexData);
        // The same bindings and index range are used before and after the layout changes, so
        // different pixels could only come from the vertex data.
        const auto draw = [&] { vbo->Draw(Bindings(), 0, indexData.count, kPrimitiveTriangles, 0, 16); };
        ExpectQuadrants(draw, "first layout");
        // Only the vertex data is replaced. The indices are not set again, so the buffer has to
        // keep them across this call.
        vbo->SetVertexData(other);
        ExpectQuadrants(draw, "second layout");
        const std::vector<std::string> calls = Record(draw);
        // Attribute 0 must be pointed exactly once, with three floats and the new stride of 20.
        // The text ends before the pointer argument, because that is an offset for GL buffers and
        // an address for client memory.
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& s) { return s.rfind("glVertexAttribPointer(0, 3, 5126, 0, 20, ", 0) == 0; }),
                  1);
        Device().DeleteVBO(vbo);
    }
    g_GraphicsCaps = saved;
}

// The mesh may drop the vertex copy: a buffer drawing from GL lets it go,
// one drawing from client memory keeps it; both still draw.
TEST_F(GLES2VBOTest, DroppedCopyGoesOnlyWhenNothingDrawsFromIt)
{
    if (!MakeDevice())
        return;
    const std::vector<Vertex> vertices = QuadrantVertices();
    const std::vector<uint16_t> indices = QuadrantTriangleIndices();
    const GraphicsCaps saved = g_GraphicsCaps;
    for (bool clientArrays : {false, true})
    {
        g_GraphicsCaps.useClientArraysForDynamic = clientArrays;
        VBO* vbo = Device().CreateVBO();
        // The dynamic mode goes with the client array cap, so the second round draws from the CPU
        // copy and the first from a GL buffer.
        vbo->SetStreamMode(0, clientArrays ? kStreamModeDynamic : kStreamModeNoAccess);
        vbo->SetVertexData(Data(vertices));
        IndexBufferData indexData;
        indexData.indices = indices.data();
        indexData.count = uint32_t(indices.size());
        vbo->SetIndexData(indexData);
        GLES2VBO& gles = static_cast<GLES2VBO&>(*vbo);
        vbo->DropVertexCopy();
        // In the client array round the copy is what the draw reads, so the request to drop it
        // must have no effect. In the other round the pointer must be null.
        EXPECT_EQ(gles.GetCPUCopy() != nullptr, clientArrays);
        // The draw comes after the drop, which shows that the remaining storage is enough. The 24
        // is four quads of six indices.
        ExpectQuadrants([&] { vbo->Draw(Bindings(), 0, 24, kPrimitiveTriangles, 0, 16); },
                        clientArrays ? "client arrays" : "GL buffer");
        Device().DeleteVBO(vbo);
    }
    g_GraphicsCaps = saved;
}

// The caller's indices are streamed through a GL scratch buffer unless the
// GPU takes client indices; both draw the same quadrants.
TEST_F(GLES2VBOTest, CallerIndicesStreamThroughTheScratchBuffer)
{
    if (!MakeDevice())
        return;
    const std::vector<Vertex> vertices = QuadrantVertices();
    VBO* vbo = Device().CreateVBO();
    // This buffer is never given indices of its own; they come with each DrawWithIndices call.
    vbo->SetVertexData(Data(vertices));
    const std::vector<uint16_t> indices = QuadrantTriangleIndices();
    const GraphicsCaps saved = g_GraphicsCaps;
    for (bool clientIndices : {false, true})
    {
        // One buffer serves both rounds, so the cap has to take effect at the draw and not when
        // the buffer is made.
        g_GraphicsCaps.useClientIndicesForDynamic = clientIndices;
        std::vector<std::string> calls;
        ExpectQuadrants(
            [&] {
                calls = Record([&] {
                    vbo->DrawWithIndices(Bindings(), indices.data(), uint32_t(indices.size()), kPrimitiveTriangles, 0,
                                         16, 16);
                });
            },
            clientIndices ? "client indices" : "streamed indices");
        // With an index buffer bound, GL takes the last argument as an offset, and offset 0 is
        // recorded as null. Client indices pass a real address there, so the exact text tells the
        // two paths apart.
        const bool fromBuffer =
            std::find(calls.begin(), calls.end(), "glDrawElements(4, 24, 5123, null)") != calls.end();
        EXPECT_EQ(fromBuffer, !clientIndices);
    }
    g_GraphicsCaps = saved;
    Device().DeleteVBO(vbo);
}

// After a lost context the buffer reports both parts lost, and rebuilding
// from its kept data draws the same pixels.
TEST_F(GLES2VBOTest, RecreatedAfterContextLoss)
{
    if (!MakeDevice())
        return;
    const std::vector<Vertex> vertices = QuadrantVertices();
    VBO* vbo = Device().CreateVBO();
    vbo->SetVertexData(Data(vertices));
    // One index per vertex, 0 to 15, drawn as quads. The converted indices therefore have to be
    // available again after the rebuild too.
    std::vector<uint16_t> indices(16);
    std::iota(indices.begin(), indices.end(), uint16_t(0));
    IndexBufferData indexData;
    indexData.indices = indices.data();
    indexData.count = 16;
    vbo->SetIndexData(indexData);
    // The owner's indices are given up before the rebuild, so it has to work from the buffer's own
    // copy. Clearing alone would leave the old values in the vector's storage.
    indices.clear();
    indices.shrink_to_fit();

    GLES2VBO& gles = static_cast<GLES2VBO&>(*vbo);
    // The context is in fact still alive, so the loss is acted out: the GL buffers are released
    // first, then the buffer is told to forget them.
    gles.ReleaseGpuBuffers(); // what the lost context took
    vbo->ForgetLostBuffers();
    EXPECT_TRUE(vbo->VertexDataLost());
    EXPECT_TRUE(vbo->IndexDataLost());
    // No data is set between the loss and this call, so whatever is drawn below comes from what
    // the buffer kept.
    vbo->RecreateGpuBuffers();
    EXPECT_FALSE(vbo->VertexDataLost());
    EXPECT_FALSE(vbo->IndexDataLost());
    ExpectQuadrants([&] { vbo->Draw(Bindings(), 0, 16, kPrimitiveQuads, 0, 16); }, "recreated");
    Device().DeleteVBO(vbo);
}
// With the platform reporting a recreated context, the device forgets its
// GL objects and asks for reloads; the owners set their data again and the
// next frame renders the same pixels into a rebuilt framebuffer.
TEST_F(GLES2VBOTest, RecreatedContextRendersTheSamePixels)
{
    if (!MakeDevice())
        return;
    GfxDevice& device = Device();
    // Drawing into a texture needs a framebuffer object, which is what must be made again later.
    // It has the display's size, so the points ExpectQuadrants reads stay valid.
    RenderSurfaceHandle target = device.CreateRenderColorSurface(device.CreateTextureID(), kDisplaySize, kDisplaySize,
                                                                 1, 1, kTexDim2D, 0, 0);
    device.SetRenderTargets(1, &target, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
    const std::vector<Vertex> vertices = QuadrantVertices();
    std::vector<uint16_t> indices(16);
    std::iota(indices.begin(), indices.end(), uint16_t(0));
    IndexBufferData indexData;
    indexData.indices = indices.data();
    indexData.count = 16;
    VBO* vbo = device.CreateVBO();
    vbo->SetVertexData(Data(vertices));
    vbo->SetIndexData(indexData);
    const auto draw = [&] { vbo->Draw(Bindings(), 0, 16, kPrimitiveQuads, 0, 16); };
    ExpectQuadrants(draw, "before");

    // Static, so the lambda that counts reloads can use it without a capture. It is set to zero
    // separately because a static is initialised only once, even if the test is repeated in the
    // same process.
    static int s_Reloads;
    s_Reloads = 0;
    // Starts from the current services, so just the two functions assigned below differ.
    GfxDeviceServices services = GetGfxDeviceServices();
    // With 2 the device must return true from HandleInvalidState and reload the shaders. With 0,
    // used at the end of the test, it must return false.
    services.checkGraphicsContext = [] { return 2; };
    services.reloadAllShaders = [] { ++s_Reloads; };
    {
        // The inner block keeps the replaced services to this one call, before rendering goes on.
        ScopedGfxDeviceServices scoped(services);
        EXPECT_TRUE(device.HandleInvalidState());
    }
    EXPECT_EQ(s_Reloads, 1);
    ASSERT_TRUE(vbo->VertexDataLost() && vbo->IndexDataLost()) << "the buffer's names went with the context";
    // Here the owner supplies both parts again and does not call RecreateGpuBuffers, so the
    // vertices and indices are kept alive up to this point.
    vbo->SetVertexData(Data(vertices));
    vbo->SetIndexData(indexData);
    // The render texture is used again after the display became active.
    RenderSurfaceHandle display = device.GetBackBufferColorSurface();
    device.SetRenderTargets(1, &display, device.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    device.SetRenderTargets(1, &target, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
    // Only the clear is recorded, not the SetRenderTargets calls before it. The new framebuffer is
    // thus expected at the first use of the target, not when it is selected.
    const std::vector<std::string> rebind = Record([&] { device.Clear(kGfxClearColor, ColorRGBA(0, 0, 0, 1), 1, 0); });
    EXPECT_TRUE(std::any_of(rebind.begin(), rebind.end(),
                            [](const std::string& c) { return c.rfind("glGenFramebuffers", 0) == 0; }))
        << "the target's framebuffer is made again";
    ExpectQuadrants(draw, "after");

    GfxDeviceServices unusable = GetGfxDeviceServices();
    unusable.checkGraphicsContext = [] { return 0; };
    ScopedGfxDeviceServices scoped(unusable);
    EXPECT_FALSE(device.HandleInvalidState());
    device.DeleteVBO(vbo);
    // The display is made the target again before the surface is destroyed, so the surface is no
    // longer in use when it goes.
    device.SetRenderTargets(1, &display, device.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    device.DestroyRenderSurface(target);
}

// Asks a chunk for the two channels of Vertex, which makes 12 + 4 = 16 bytes per vertex.
constexpr uint32_t kPositionAndColour = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);

// Writes the quadrants into a chunk of dynamicVBO, as quads or as indexed
// triangles, and releases it.
void StreamQuadrants(DynamicVBO& dynamicVBO, bool quads)
{
    const std::vector<Vertex> vertices = QuadrantVertices();
    void* vertexOut = nullptr;
    uint16_t* indexOut = nullptr;
    // Quads ask for no indices and pass no place for them; triangles ask for 24. A failed
    // assertion leaves this helper only, so the caller would still go on to draw.
    ASSERT_TRUE(dynamicVBO.GetChunk(kPositionAndColour, 16, quads ? 0 : 24,
                                    quads ? DynamicVBO::kDrawQuads : DynamicVBO::kDrawIndexedTriangles, &vertexOut,
                                    quads ? nullptr : &indexOut));
    // The copy below writes whole Vertex structures, so the chunk's stride has to match exactly.
    ASSERT_EQ(dynamicVBO.GetChunkStride(), sizeof(Vertex));
    std::memcpy(vertexOut, vertices.data(), vertices.size() * sizeof(Vertex));
    if (!quads)
    {
        ASSERT_NE(indexOut, nullptr);
        for (uint16_t b = 0; b < 16; b += 4)
            for (uint16_t i : {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)})
                *indexOut++ = i;
    }
    // The counts released are what was written. Nothing is drawn here; the caller does that with
    // DrawChunk.
    dynamicVBO.ReleaseChunk(16, quads ? 0 : 24);
}

// Caps under which dynamic chunks stream through the unmapped GL rings; the
// caps before.
GraphicsCaps StreamThroughRings()
{
    // The caller restores the returned caps as soon as its dynamic buffer exists, and the tests
    // still expect the rings after that. The buffer must therefore be made between the two steps.
    const GraphicsCaps saved = g_GraphicsCaps;
    g_GraphicsCaps.useClientArraysForDynamic = false;
    g_GraphicsCaps.mapDynamicBuffers = false;
    // With this off, a chunk that fits is sent with glBufferSubData, the call that the vertex ring
    // test counts.
    g_GraphicsCaps.useBufferDataForUpdates = false;
    return saved;
}

// Draws the quadrants from streamed chunks, as quads and as triangles, through the rings and from
// client memory. The last part repeats it with the buffer that the device owns.
TEST_F(GLES2VBOTest, DynamicChunkDrawsTheSamePixelsAsTheMeshBuffer)
{
    if (!MakeDevice())
        return;
    const struct
    {
        const char* name;
        bool clientArrays;
        bool quads;
        bool vertexBuffer; // the chunk is drawn from a ring buffer
    } cases[] = {
        {"quads streamed through the rings", false, true, true},
        {"indexed triangles streamed through the rings", false, false, true},
        {"quads on client arrays", true, true, false},
        {"indexed triangles on client arrays", true, false, false},
    };
    const GraphicsCaps saved = g_GraphicsCaps;
    for (const auto& c : cases)
    {
        g_GraphicsCaps.useClientArraysForDynamic = c.clientArrays;
        g_GraphicsCaps.useClientIndicesForDynamic = c.clientArrays;
        // A new buffer for each case, made after its caps are set, so no ring or quad index buffer
        // is carried over.
        DynamicGLES2VBO dynamicVBO(Device());
        StreamQuadrants(dynamicVBO, c.quads);
        // The name is 0 when the chunk stays in client memory.
        EXPECT_EQ(dynamicVBO.GetChunkVertexBuffer() != 0, c.vertexBuffer) << c.name;
        const int trianglesBefore = Device().GetFrameStats().draw.triangles;
        // A chunk may be drawn more than once.
        for (int pass = 0; pass < 2; ++pass)
            ExpectQuadrants([&] { dynamicVBO.DrawChunk(Bindings()); }, c.name);
        // Two passes over one chunk of eight triangles.
        EXPECT_EQ(Device().GetFrameStats().draw.triangles - trianglesBefore, 16) << c.name;
        // Quads need this index buffer even when their vertices come from client memory, while
        // indexed triangles must never create it.
        EXPECT_EQ(dynamicVBO.GetQuadIndexBuffer() != 0, c.quads) << c.name;
    }
    g_GraphicsCaps = saved;

    // The device hands out one buffer of its own, kept across calls.
    DynamicVBO* deviceVBO = Device().GetDynamicVBO();
    // Here the type itself is tested, so the cast is a checked one.
    ASSERT_NE(dynamic_cast<DynamicGLES2VBO*>(deviceVBO), nullptr);
    EXPECT_EQ(Device().GetDynamicVBO(), deviceVBO);
    StreamQuadrants(*deviceVBO, true);
    ExpectQuadrants([&] { deviceVBO->DrawChunk(Bindings()); }, "the device's dynamic VBO");
}

// Chunks go round the small vertex ring: the 33rd lands in the first
// buffer again, and one larger than a buffer's storage re-specifies it.
TEST_F(GLES2VBOTest, ChunksGoRoundTheSmallVertexRing)
{
    if (!MakeDevice())
        return;
    const GraphicsCaps saved = StreamThroughRings();
    DynamicGLES2VBO dynamicVBO(Device());
    g_GraphicsCaps = saved;
    std::vector<uint32_t> buffers;
    for (int chunk = 0; chunk < 33; ++chunk)
    {
        void* vertices = nullptr;
        // 0 vertices asks for 8 (one 1024-byte block).
        ASSERT_TRUE(dynamicVBO.GetChunk(kPositionAndColour, 0, 0, DynamicVBO::kDrawTriangleStrip, &vertices, nullptr));
        // The data is sent when the chunk is released, so that call is recorded. Four vertices are
        // released although room for eight was given.
        const std::vector<std::string> calls = Record([&] { dynamicVBO.ReleaseChunk(4, 0); });
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& s) { return s.rfind("glBufferSubData", 0) == 0; }),
                  1)
            << "chunk " << chunk;
        buffers.push_back(dynamicVBO.GetChunkVertexBuffer());
    }
    // The last entry is left out of the set: chunks 0 to 31 must use 32 different buffers, and the
    // 33rd, at index 32, is compared with the first one below.
    EXPECT_EQ(std::set<uint32_t>(buffers.begin(), buffers.end() - 1).size(), 32u);
    EXPECT_EQ(buffers[32], buffers[0]);

    // 3000 vertices of 16 bytes go to the large ring and outgrow its
    // 32768-byte buffer, which is re-specified.
    void* vertices = nullptr;
    // This takes 3000 * 16 = 48000 bytes, more than the 32768 a buffer of the large ring starts
    // with.
    ASSERT_TRUE(dynamicVBO.GetChunk(kPositionAndColour, 3000, 0, DynamicVBO::kDrawTriangleStrip, &vertices, nullptr));
    std::memset(vertices, 0, 3000 * sizeof(Vertex));
    const std::vector<std::string> calls = Record([&] { dynamicVBO.ReleaseChunk(3000, 0); });
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                            [](const std::string& s) { return s.rfind("glBufferData", 0) == 0; }));
    // The name must not be among those seen before, which shows that the chunk left the small
    // ring.
    EXPECT_EQ(std::find(buffers.begin(), buffers.end(), dynamicVBO.GetChunkVertexBuffer()), buffers.end());
}

// What a released chunk draws: nothing when empty or without the indices
// its mode needs; a strip of 10 vertices makes 8 triangles.
TEST_F(GLES2VBOTest, ReleasedChunkDrawsWhatWasWritten)
{
    if (!MakeDevice())
        return;
    DynamicVBO& dynamicVBO = *Device().GetDynamicVBO();
    // The counts are those passed to ReleaseChunk, not those asked for. Nine indices make three
    // triangles; ten vertices without indices make none in indexed mode.
    const struct
    {
        DynamicVBO::RenderMode mode;
        uint32_t vertices, indices;
        int triangles;
    } cases[] = {
        {DynamicVBO::kDrawTriangleStrip, 0, 0, 0},
        {DynamicVBO::kDrawIndexedTriangles, 10, 0, 0},
        {DynamicVBO::kDrawTriangleStrip, 10, 0, 8},
        {DynamicVBO::kDrawIndexedTriangles, 10, 9, 3},
    };
    for (const auto& c : cases)
    {
        void* vertices = nullptr;
        uint16_t* indices = nullptr;
        // Every case asks for the same room, 10 vertices and 9 indices, so only the mode and the
        // released counts vary.
        ASSERT_TRUE(dynamicVBO.GetChunk(kPositionAndColour, 10, 9, c.mode, &vertices, &indices));
        // All positions are equal, so the triangles have no area. This test looks at calls and
        // statistics, not at pixels.
        std::memset(vertices, 0, 10 * sizeof(Vertex));
        if (indices)
            std::fill(indices, indices + 9, uint16_t(0));
        dynamicVBO.ReleaseChunk(c.vertices, c.indices);
        const int before = Device().GetFrameStats().draw.triangles;
        const std::vector<std::string> calls = Record([&] { dynamicVBO.DrawChunk(Bindings()); });
        const bool drew = std::any_of(calls.begin(), calls.end(),
                                      [](const std::string& s) { return s.rfind("glDraw", 0) == 0; });
        EXPECT_EQ(drew, c.triangles > 0) << c.mode << " " << c.vertices << " " << c.indices;
        EXPECT_EQ(Device().GetFrameStats().draw.triangles - before, c.triangles) << c.mode;
    }
}

// A recreated context gives the rings new buffers and the quads a new index
// buffer; the next chunk draws the same pixels.
TEST_F(GLES2VBOTest, DynamicChunksDrawAfterARecreatedContext)
{
    if (!MakeDevice())
        return;
    const GraphicsCaps saved = StreamThroughRings();
    // The first request for the device's dynamic buffer in this test falls between changing and
    // restoring the caps, so it is made to stream through the rings.
    DynamicGLES2VBO& dynamicVBO = static_cast<DynamicGLES2VBO&>(*Device().GetDynamicVBO());
    g_GraphicsCaps = saved;
    StreamQuadrants(dynamicVBO, true);
    ExpectQuadrants([&] { dynamicVBO.DrawChunk(Bindings()); }, "before");
    // Both names are read after a draw, when the quad index buffer exists, and kept for comparison
    // after the context change.
    const uint32_t oldQuadBuffer = dynamicVBO.GetQuadIndexBuffer();
    const uint32_t oldVertexBuffer = dynamicVBO.GetChunkVertexBuffer();

    GfxDeviceServices services = GetGfxDeviceServices();
    services.checkGraphicsContext = [] { return 2; };
    {
        ScopedGfxDeviceServices scoped(services);
        EXPECT_TRUE(Device().HandleInvalidState());
    }
    // The old name must be gone at once, before anything new is streamed.
    EXPECT_EQ(dynamicVBO.GetQuadIndexBuffer(), 0u);
    // The chunk from before is not drawn again; the quadrants are written into a new one.
    StreamQuadrants(dynamicVBO, true);
    EXPECT_NE(dynamicVBO.GetChunkVertexBuffer(), oldVertexBuffer);
    ExpectQuadrants([&] { dynamicVBO.DrawChunk(Bindings()); }, "after");
    EXPECT_NE(dynamicVBO.GetQuadIndexBuffer(), oldQuadBuffer);
}
} // namespace
