// Draw preparation and immediate geometry of the OpenGL ES 2.0 device on
// Mesa: the built-in values the slots write, the per-draw and texture
// matrices a user program receives (recorded), the fixed-function caches
// sharing shaders between keys, immediate batches flushed at whole
// primitives, one mesh drawn the same through a mesh buffer, a dynamic
// chunk and immediate mode, and lit, fogged and textured fixed-function
// scenes against their golden images.

#include "GfxDeviceGLES20TestFixture.h"

#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/Testing/GoldenFrame.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"
#include "Runtime/GraphicsDevice/GLES/FixedFunctionCachesGLES20.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GLES/ImmediateGeometryGLES20.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxDeviceStats.h"
#include "Runtime/GraphicsDevice/GpuProgramCreateOutput.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"
#include "Runtime/GraphicsDevice/VBO.h"
#include "Runtime/GraphicsDevice/VertexLightRecord.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/GraphicsDevice/TextureStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <tuple>

namespace
{
// Interleaved vertex of 28 bytes: position at offset 0, normal at 12, colour bytes at 24. LitData
// writes these offsets out by hand and the dynamic chunk is filled with a plain memcpy, so a
// change to the fields must be carried into both.
struct LitVertex
{
    float position[3];
    float normal[3];
    uint8_t colour[4];
};

// Indexed triangle list, three indices to a triangle. The indices are 16 bits wide, so a mesh may
// hold at most 65536 vertices.
struct Mesh
{
    std::vector<LitVertex> vertices;
    std::vector<uint16_t> indices;
};

// Builds a cube of edge 1 around the origin. Corners are not shared between faces, because each
// face needs its own flat normal: 6 faces of 4 vertices give 24 vertices and 36 indices.
Mesh MakeCube(const uint8_t (&colour)[4])
{
    Mesh mesh;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = -1; side <= 1; side += 2)
        {
            // The two axes that span the face, taken in cyclic order so that u, v and axis stay
            // right-handed. For axis 1 (y) they are 2 (z) and 0 (x).
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            // Read before the four corners are appended, so the indices 0 to 3 below count from
            // this face's first vertex.
            const uint16_t base = uint16_t(mesh.vertices.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                LitVertex vertex = {};
                vertex.position[axis] = 0.5f * float(side);
                vertex.position[u] = corner == 1 || corner == 2 ? 0.5f : -0.5f;
                // Multiplying by side mirrors the corner order on the negative faces. Without it
                // those faces would wind the other way when seen from outside; with it both sides
                // run counter-clockwise.
                vertex.position[v] = (corner >= 2 ? 0.5f : -0.5f) * float(side);
                vertex.normal[axis] = float(side);
                std::memcpy(vertex.colour, colour, 4);
                mesh.vertices.push_back(vertex);
            }
            // Splits the face along the diagonal from corner 0 to corner 2.
            for (uint16_t i : {0, 1, 2, 0, 2, 3})
                mesh.indices.push_back(uint16_t(base + i));
        }
    return mesh;
}

// Builds a sphere of radius 0.5 from 11 rows of 15 vertices, 165 in all, and 10 x 14 x 6 = 840
// indices. The rows run from the +y pole to the -y pole. Both loops include their end value, so
// the first and last column of a row lie on the same place and the index pattern needs no
// wrap-around.
Mesh MakeSphere(const uint8_t (&colour)[4])
{
    const int rings = 10, segments = 14;
    Mesh mesh;
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s)
        {
            const float theta = 3.14159265f * float(r) / float(rings);
            const float phi = 2.0f * 3.14159265f * float(s) / float(segments);
            // A point on the unit sphere, which makes it the normal as it stands; the position is
            // the same vector halved. Row 0 gives (0, 1, 0) for each segment, so a pole is 15
            // vertices on one point.
            const float n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            LitVertex vertex = {{0.5f * n[0], 0.5f * n[1], 0.5f * n[2]}, {n[0], n[1], n[2]}, {}};
            std::memcpy(vertex.colour, colour, 4);
            mesh.vertices.push_back(vertex);
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            // a is a vertex of row r and b the one below it in the next row, 15 further on: row 1,
            // segment 0 gives 15 and 30. At a pole one of the two triangles has two corners on the
            // same point and so no area, which draws nothing.
            const uint16_t a = uint16_t(r * (segments + 1) + s), b = uint16_t(a + segments + 1);
            for (uint16_t i : {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1)})
                mesh.indices.push_back(i);
        }
    return mesh;
}

// The channels present in LitVertex. The mesh buffer's stream and the dynamic chunk are both
// described by this mask, which keeps their vertex layouts the same.
constexpr uint32_t kLitChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor);

// Describes the mesh as one interleaved stream, each channel given by its stream, byte offset,
// format and component count. The result points into mesh.vertices and copies nothing, so the mesh
// must outlive it and must not grow while it is in use.
VertexBufferData LitData(const Mesh& mesh)
{
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    data.channels[kShaderChannelColor] = {0, 24, kChannelFormatColor, 4};
    data.streams[0].channelMask = kLitChannels;
    data.streams[0].stride = sizeof(LitVertex);
    data.buffer = reinterpret_cast<const uint8_t*>(mesh.vertices.data());
    data.bufferSize = uint32_t(mesh.vertices.size() * sizeof(LitVertex));
    data.vertexCount = uint32_t(mesh.vertices.size());
    return data;
}

// A mesh buffer holding mesh; the caller deletes it through the device.
VBO* MakeMeshBuffer(GfxDevice& device, const Mesh& mesh)
{
    VBO* vbo = device.CreateVBO();
    vbo->SetVertexData(LitData(mesh));
    // The count is of indices, not triangles: 36 for the cube and 840 for the sphere.
    IndexBufferData indexData;
    indexData.indices = mesh.indices.data();
    indexData.count = uint32_t(mesh.indices.size());
    vbo->SetIndexData(indexData);
    return vbo;
}

// Routes the three mesh channels to the vertex components of the same meaning. The mesh buffer and
// the dynamic chunk are drawn with the same bindings, so a difference between their images cannot
// come from here.
ChannelBindings LitBindings()
{
    ChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
    bindings.Bind(kShaderChannelNormal, kVertexCompNormal);
    bindings.Bind(kShaderChannelColor, kVertexCompColor);
    return bindings;
}

// The value arrays of the recorded glUniformMatrix4fv calls by location.
std::map<int, std::vector<float>> RecordedMatrices(const std::vector<std::string>& calls, const char* name)
{
    std::map<int, std::vector<float>> out;
    // The opening parenthesis belongs to the prefix, so a function whose name merely begins with
    // this one is not matched.
    const std::string prefix = std::string(name) + "(";
    for (const std::string& call : calls)
    {
        if (call.rfind(prefix, 0) != 0)
            continue;
        std::string text = call.substr(prefix.size());
        // Turns the punctuation of the recorded argument list into blanks, leaving bare numbers
        // for the stream to read one after another.
        for (char& c : text)
            if (c == ',' || c == '[' || c == ']' || c == ')')
                c = ' ';
        std::istringstream in(text);
        // Location, count and transpose come before the matrix elements and have to be consumed
        // first, or they would be taken for the first three values.
        int location = 0, count = 0, transpose = 0;
        in >> location >> count >> transpose;
        std::vector<float> values;
        float v = 0;
        while (in >> v)
            values.push_back(v);
        // A later call for the same location replaces the earlier one, so the map holds what the
        // program was left with at the end of the recording.
        out[location] = values;
    }
    return out;
}

// Compares element by element in storage order, within 0.0001. The size check comes first because
// a uniform that was not sent arrives as an empty vector. It leaves only this helper, so the
// calling test goes on to its next matrix.
void ExpectMatrixNear(const std::vector<float>& got, const Matrix4x4f& expected, const char* what)
{
    ASSERT_EQ(got.size(), 16u) << what;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got[size_t(i)], expected[i], 1e-4f) << what << " element " << i;
}

// Fixture that adds a small offscreen target to the device tests, with helpers to clear it, view
// it and read it back. UseTarget is optional: tests that only inspect state or recorded calls
// leave both surfaces invalid. The usual order is UseTarget, BeginScene, camera and state, draw,
// ReadTarget.
class DrawPreparationGLES20Test : public GfxDeviceGLES20Test
{
protected:
    static constexpr int kTargetSize = 32;

    void TearDown() override
    {
        // A test whose MakeDevice failed returns early, and there is then nothing to unbind or
        // destroy.
        if (m_Device)
        {
            GfxDevice& device = Device();
            if (m_Target.IsValid())
            {
                // The back buffer is made the target again before the surfaces go, so that they
                // are not destroyed while still bound. The base class tears down last because
                // these calls need a living device.
                RenderSurfaceHandle display = device.GetBackBufferColorSurface();
                device.SetRenderTargets(1, &display, device.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
                device.DestroyRenderSurface(m_Depth);
                device.DestroyRenderSurface(m_Target);
            }
        }
        GfxDeviceGLES20Test::TearDown();
    }

    // A 32 x 32 colour and depth render texture as the target.
    void UseTarget()
    {
        GfxDevice& device = Device();
        m_Target = device.CreateRenderColorSurface(device.CreateTextureID(), kTargetSize, kTargetSize, 1, 1, kTexDim2D,
                                                   0, 0);
        m_Depth = device.CreateRenderDepthSurface(device.CreateTextureID(), kTargetSize, kTargetSize, 1, kTexDim2D, 2,
                                                  0);
        device.SetRenderTargets(1, &m_Target, m_Depth, 0, kCubeFaceUnknown);
        // The viewport is set along with the target so that clip space covers exactly the 32 x 32
        // pixels that ReadTarget reads.
        device.SetViewport(0, 0, kTargetSize, kTargetSize);
    }

    // Clears colour and depth, depth test on.
    void BeginScene(const ColorRGBA& clear)
    {
        GfxDevice& device = Device();
        // Depth is cleared to 1, the far end of the range, so the less-or-equal test lets the
        // first surface at a pixel through and after that only nearer or equal ones.
        device.Clear(kGfxClearColor | kGfxClearDepth, clear, 1.0f, 0);
        GfxDepthDesc depth;
        depth.depthFunc = kFuncLEqual;
        depth.depthWrite = true;
        device.SetDepthState(device.CreateDepthState(depth));
    }

    // The target's pixels, top row first.
    ShellKit::FrameImage ReadTarget()
    {
        ShellKit::FrameImage image;
        image.width = image.height = kTargetSize;
        std::vector<uint8_t> rows(size_t(kTargetSize * kTargetSize * 4));
        // A failed readback is reported but does not stop the function, since a fatal assertion
        // cannot be used where a value is returned. The caller then gets the zeros the buffer was
        // created with.
        EXPECT_TRUE(Device().ReadbackPixels(0, 0, kTargetSize, kTargetSize, rows.data()));
        // GL returns the bottom row first, so the rows are appended in reverse. With 128 bytes to
        // a row, output row 0 is taken from bytes 3968 to 4095, the last row read.
        for (int y = 0; y < kTargetSize; ++y)
            image.rgba.insert(image.rgba.end(), rows.begin() + (kTargetSize - 1 - y) * kTargetSize * 4,
                              rows.begin() + (kTargetSize - y) * kTargetSize * 4);
        return image;
    }

    // Compares with the golden image (each channel within 1).
    void ExpectGolden(const ShellKit::FrameImage& image, const char* fileName)
    {
        EXPECT_TRUE(ShellKit::MatchesGoldenFrame(image, GoldenTextPath(fileName), 1));
    }

    // A perspective camera at (0, 0, 3) looking down -z.
    void SetCamera()
    {
        // Has to run before SetWorldMatrix, because setting a view resets the world matrix to the
        // identity.
        GfxDevice& device = Device();
        Matrix4x4f projection;
        projection.SetPerspective(45.0f, 1.0f, 0.5f, 10.0f);
        device.SetProjectionMatrix(projection);
        Matrix4x4f view;
        // The view matrix is the inverse of the camera's placement: a camera at z = 3 moves the
        // world by -3. An object at the origin is then 3 units away, between the near plane at 0.5
        // and the far plane at 10.
        view.SetTranslate(Vector3f(0, 0, -3));
        device.SetViewMatrix(view);
    }

    // Its validity also tells TearDown whether UseTarget ran.
    RenderSurfaceHandle m_Target;
    RenderSurfaceHandle m_Depth;
};

// A component below 0 or not a number stores 0, above 1 255, else the
// truncated product with 255.
TEST_F(DrawPreparationGLES20Test, ImmediateColorTruncatesAndClamps)
{
    if (!MakeDevice())
        return;
    GfxDeviceGLES20& device = Device();
    device.ImmediateColor(1.5f, -0.2f, 0.5f, 1.0f);
    const uint32_t packed = device.GetImmediateGeometry().current.color;
    // Red sits in the lowest byte and alpha in the highest. The 0.5 for blue becomes 127.5 and is
    // cut to 127, which is 0x7F.
    EXPECT_EQ(packed, 0xFF7F00FFu) << "bytes 255, 0, 127, 255";
    // 0.999 x 255 is 254.745, which tells truncation (254) from rounding (255). The not-a-number
    // and 1e9 cases matter because converting such a float straight to a byte is undefined in C++,
    // so they have to be caught before the conversion.
    const struct
    {
        float in;
        int out;
    } cases[] = {{0.0f, 0}, {1.0f, 255}, {0.999f, 254}, {-0.0f, 0}, {std::nanf(""), 0}, {1e9f, 255}, {0.2f, 51}};
    for (const auto& c : cases)
        EXPECT_EQ(ImmediateColorByteGLES20(c.in), c.out) << c.in;

    // Units 0 to 7 are accepted. Unit 8 is the first beyond them and must log exactly one message,
    // while unit 7 must store its third component.
    ConsoleCapture console;
    device.ImmediateTexCoord(8, 1, 2, 3);
    EXPECT_EQ(console.Count("Invalid unit for texcoord"), 1);
    device.ImmediateTexCoord(7, 1, 2, 3);
    EXPECT_EQ(device.GetImmediateGeometry().current.texCoords[7][2], 3.0f);
}

// A long batch is drawn at the ImmediateVertex call that finds a whole
// number of primitives from 2044 vertices on, before the new vertex is
// added: 2046 vertices for triangles, 2044 for quads.
TEST_F(DrawPreparationGLES20Test, ImmediateBatchesFlushAtWholePrimitives)
{
    if (!MakeDevice())
        return;
    UseFixedFunction();
    // 2044 is not a multiple of 3, so triangles go on to 2046, which is 682 x 3. For quads 2044 is
    // already whole: 511 quads, each counted as two triangles, make 1022.
    const struct
    {
        GfxPrimitiveType mode;
        int flushAt;
        int triangles;
    } cases[] = {{kPrimitiveTriangles, 2046, 682}, {kPrimitiveQuads, 2044, 1022}};
    GfxDeviceGLES20& device = Device();
    for (const auto& c : cases)
    {
        // Held by reference, so the later reads see the counters move without fetching them again.
        GfxDrawStats& stats = device.GetFrameStats().draw;
        const int drawsBefore = stats.drawCalls;
        device.ImmediateBegin(c.mode);
        for (int i = 0; i < c.flushAt; ++i)
            device.ImmediateVertex(0, 0, 0);
        EXPECT_EQ(stats.drawCalls, drawsBefore) << "mode " << c.mode;
        const int trianglesBefore = stats.triangles;
        // The vertex that triggers the flush is not part of the drawn batch. It becomes the first
        // vertex of the next one, which is why one vertex is left afterwards.
        device.ImmediateVertex(0, 0, 0);
        EXPECT_EQ(stats.drawCalls, drawsBefore + 1) << "mode " << c.mode;
        EXPECT_EQ(stats.triangles - trianglesBefore, c.triangles) << "mode " << c.mode;
        EXPECT_EQ(device.GetImmediateGeometry().vertices.size(), 1u);
        // The leftover vertex is dropped by beginning again rather than by ending the batch, which
        // would leave a lone vertex to draw. The next case can then count from zero.
        device.ImmediateBegin(c.mode);
    }

    // Four quad vertices draw six indices from the quad buffer; a strip of
    // three counts one triangle.
    const std::vector<std::string> quad = Record([&] {
        device.ImmediateBegin(kPrimitiveQuads);
        for (int i = 0; i < 4; ++i)
            device.ImmediateVertex(float(i), 0, 0);
        device.ImmediateEnd();
    });
    // Mode 4 is GL_TRIANGLES and type 5123 is GL_UNSIGNED_SHORT. GL ES has no quad primitive, so
    // four vertices become two triangles of three indices each, read from offset 0 of the bound
    // index buffer.
    EXPECT_NE(std::find(quad.begin(), quad.end(), "glDrawElements(4, 6, 5123, null)"),
              quad.end());
    const int triangles = device.GetFrameStats().draw.triangles;
    // A strip of n vertices holds n - 2 triangles. The empty vertex list checked below shows that
    // ending a batch also clears it.
    device.ImmediateBegin(kPrimitiveTriangleStrip);
    for (int i = 0; i < 3; ++i)
        device.ImmediateVertex(float(i), 0, 0);
    device.ImmediateEnd();
    EXPECT_EQ(device.GetFrameStats().draw.triangles - triangles, 1);
    EXPECT_TRUE(device.GetImmediateGeometry().vertices.empty());
}

// The slots write the built-in values the programs read.
TEST_F(DrawPreparationGLES20Test, SlotsWriteTheBuiltinValues)
{
    if (!MakeDevice())
        return;
    GfxDeviceGLES20& device = Device();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    Matrix4x4f projection, view, world;
    projection.SetPerspective(60.0f, 1.5f, 0.1f, 100.0f);
    view.SetTranslate(Vector3f(1, 2, 3));
    world.SetScale(Vector3f(2, 2, 2));
    device.SetProjectionMatrix(projection);
    // The world matrix is set before the view on purpose, so that the view has something to reset.
    // It is set again further down for the world-view check.
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    EXPECT_EQ(device.GetWorldMatrix(), Matrix4x4f::Identity()) << "a new view starts from the identity world";
    EXPECT_EQ(values.GetMatrixParam(kShaderMatView), view);
    EXPECT_EQ(values.GetMatrixParam(kShaderMatProj), projection);
    EXPECT_EQ(values.GetMatrixParam(kShaderMatViewProj), projection * view);
    device.SetWorldMatrix(world);
    Matrix4x4f worldView;
    device.GetWorldViewMatrix(worldView);
    EXPECT_EQ(worldView, view * world);

    device.SetMaterial(ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f), ColorRGBA(0.5f, 0.6f, 0.7f, 0.8f), ColorRGBA(1, 1, 1, 0),
                       ColorRGBA(0, 0, 0, 0), 0.25f);
    const DeviceStateGLES20& state = device.GetState();
    // The 0.25 given is scaled by 128 to 32. The ambient alpha of 0.4 is replaced by 1, while the
    // diffuse alpha of 0.8 is kept.
    EXPECT_EQ(state.shininess, 32.0f);
    EXPECT_EQ(state.materialAmbient[3], 1.0f);
    EXPECT_EQ(state.materialDiffuse[3], 0.8f);
    // Shininess is clamped to 0 to 128 after scaling: 2 would give 256 and is stored as 128, and
    // -1 is stored as 0. state is a reference, so it shows each new material at once.
    for (const auto& [given, stored] : {std::pair(2.0f, 128.0f), std::pair(-1.0f, 0.0f)})
    {
        device.SetMaterial(ColorRGBA(), ColorRGBA(), ColorRGBA(), ColorRGBA(), given);
        EXPECT_EQ(state.shininess, stored) << given;
    }

    VertexLightRecord light;
    light.type = kVertexLightDirectional;
    light.color[0] = 0.5f;
    device.SetLight(1, light);
    EXPECT_EQ(values.GetVectorParam(BuiltinShaderVectorParam(kShaderVecLightColor0 + 1)).x, 0.5f);
    // The light parameters are indexed from light 0 and only lights 0 to 3 have a place. Writing
    // light 4 without a range check would land in whatever parameter follows, so that value is
    // remembered and compared.
    const Vector4f beyond = values.GetVectorParam(BuiltinShaderVectorParam(kShaderVecLightColor0 + 4));
    VertexLightRecord bright;
    bright.color[0] = 9.0f;
    device.SetLight(4, bright);
    EXPECT_EQ(values.GetVectorParam(BuiltinShaderVectorParam(kShaderVecLightColor0 + 4)), beyond) << "light 4 ignored";
    // The argument is the number of lights kept, so lights 1 and up are reset. Light 1 loses its
    // colour, and light 3, which this test did not set, also holds the default position (0, 0, 1,
    // 0).
    device.DisableLights(1);
    EXPECT_EQ(state.enabledLightCount, 1);
    EXPECT_EQ(values.GetVectorParam(BuiltinShaderVectorParam(kShaderVecLightColor0 + 1)), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(values.GetVectorParam(BuiltinShaderVectorParam(kShaderVecLightPosition0 + 3)), Vector4f(0, 0, 1, 0));
    device.SetAmbient(ColorRGBA(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightModelAmbient), Vector4f(0.1f, 0.2f, 0.3f, 1));

    // Fog values reach the built-ins at the next draw; linear fog with
    // start = end has no scale and no division.
    UseFixedFunction();
    // For linear fog the scale is -1 / (end - start) and the offset end / (end - start): from 2 to
    // 6 that is -0.25 and 1.5, so the factor is 1 at distance 2 and 0 at 6. For squared
    // exponential fog the density is divided by the square root of ln 2 and by ln 2, which are the
    // two factors written out.
    const struct
    {
        int mode;
        float start, end, density;
        Vector4f expected;
    } fogs[] = {
        {kFogLinear, 5, 5, 0, Vector4f(0, 0, -0.0f, 0)},
        {kFogLinear, 2, 6, 0, Vector4f(0, 0, -0.25f, 1.5f)},
        {kFogExp2, 0, 0, 0.5f, Vector4f(0.5f * 1.2011224f, 0.5f * 1.442695f, 0, 0)},
    };
    for (const auto& fog : fogs)
    {
        GfxFogParams params;
        params.mode = fog.mode;
        params.start = fog.start, params.end = fog.end, params.density = fog.density;
        params.color[1] = 1.0f;
        device.EnableFog(params);
        device.ImmediateBegin(kPrimitiveTriangles);
        for (int i = 0; i < 3; ++i)
            device.ImmediateVertex(0, 0, 0);
        device.ImmediateEnd();
        const Vector4f got = values.GetVectorParam(kShaderVecFFFogParams);
        EXPECT_EQ(got, fog.expected) << "mode " << fog.mode;
        // Negative and positive zero compare equal, so the sign of the scale needs a check of its
        // own.
        EXPECT_EQ(std::signbit(got.z), std::signbit(fog.expected.z)) << "mode " << fog.mode;
        EXPECT_EQ(values.GetVectorParam(kShaderVecFFFogColor), Vector4f(0, 1, 0, 0));
    }
    device.DisableFog();
    EXPECT_EQ(state.fog.mode, kFogDisabled);
    EXPECT_EQ(state.fog.density, 0.0f);
}

// A user program receives the per-draw matrices it declares: the inverse
// ones undo the uniform scale when normalization mode 1 is on, the plain
// ones do not, a texture matrix of a unit beyond the active count is the
// identity, and the object scale goes through the value cache.
TEST_F(DrawPreparationGLES20Test, UserProgramsReceiveThePerDrawMatrices)
{
    if (!MakeDevice())
        return;
    GfxDeviceGLES20& device = Device();
    GpuProgramCreateOutput output(nullptr);
    // The sum in main uses each declared uniform. A GLSL compiler may drop an unused one, which
    // would then have no location and receive no matrix. Both stages share one source text,
    // divided by the VERTEX and FRAGMENT blocks.
    GpuProgram* program = CreateGlslGpuProgramGLES(
        "#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\n"
        "uniform mat4 glstate_matrix_mvp, glstate_matrix_modelview0, _Object2World, _World2Object,\n"
        "    glstate_matrix_invtrans_modelview0, glstate_matrix_texture5;\n"
        "uniform vec4 kelto_Scale;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex + glstate_matrix_modelview0 * _glesVertex\n"
        "    + _Object2World * _glesVertex + _World2Object * _glesVertex\n"
        "    + glstate_matrix_invtrans_modelview0 * _glesVertex + glstate_matrix_texture5 * _glesVertex\n"
        "    + kelto_Scale; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "void main() { gl_FragColor = vec4(1.0); }\n"
        "#endif\n",
        output);
    ASSERT_NE(program, nullptr);
    GlslGpuProgramGLES& glsl = *static_cast<GlslGpuProgramGLES*>(program);
    ASSERT_NE(glsl.GetProgramName(0), 0u);
    GpuProgramParameters& parameters = *output.GetParams();
    parameters.FinalizeIfNeeded();
    // The linked program holds both stages but is passed in a single slot, with its parameter list
    // at the same index. The fragment stage still has to count as active afterwards.
    GpuProgram* programs[kShaderTypeCount] = {nullptr, program};
    const GpuProgramParameters* lists[kShaderTypeCount] = {nullptr, &parameters};
    device.SetShadersThreadable(nullptr, programs, lists, nullptr);
    EXPECT_TRUE(device.IsShaderActive(kShaderFragment));

    Matrix4x4f view, world;
    view.SetTranslate(Vector3f(0, 0, -4));
    world.SetTRS(Vector3f(1, 2, 3), kQuaternionfIdentity, Vector3f(2, 2, 2));
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    // 0.5 is the inverse of the world matrix's uniform scale of 2.
    device.SetInverseScale(0.5f);
    device.SetNormalizationBackface(kNormalizationNormalize, false);
    // Only the preparation step is recorded. The matrices are sent there, so no geometry has to be
    // drawn.
    const std::vector<std::string> calls = Record([&] { device.BeforeDrawCall(false); });
    const std::map<int, std::vector<float>> sent = RecordedMatrices(calls, "glUniformMatrix4fv");

    GlesFunctions& gl = Gl();
    const GLuint name = glsl.GetProgramName(0);
    // Looks a uniform up by name and returns the values sent to its location. A uniform that was
    // not sent yields an empty vector, which ExpectMatrixNear reports as a wrong size.
    const auto at = [&](const char* uniform) {
        const auto found = sent.find(gl.glGetUniformLocation(name, uniform));
        return found == sent.end() ? std::vector<float>() : found->second;
    };
    const Matrix4x4f worldView = view * world;
    Matrix4x4f halved = world, halvedView = worldView, inverseWorld, inverseView, inverseTransposed;
    // Only the upper 3 x 3 part is halved; the translation stays. The world scale of 2 becomes 1,
    // so the expected inverse world matrix is a plain move by (-1, -2, -3).
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            halved.Get(row, column) *= 0.5f, halvedView.Get(row, column) *= 0.5f;
    InvertMatrix4x4Affine(halved, inverseWorld);
    InvertMatrix4x4Affine(halvedView, inverseView);
    TransposeMatrix4x4(inverseView, inverseTransposed);
    ExpectMatrixNear(at("glstate_matrix_mvp"), device.GetProjectionMatrix() * worldView, "mvp");
    ExpectMatrixNear(at("glstate_matrix_modelview0"), worldView, "modelview, unscaled");
    ExpectMatrixNear(at("_Object2World"), world, "object to world");
    ExpectMatrixNear(at("_World2Object"), inverseWorld, "world to object of the halved matrix");
    ExpectMatrixNear(at("glstate_matrix_invtrans_modelview0"), inverseTransposed, "inverse transposed modelview");
    ExpectMatrixNear(at("glstate_matrix_texture5"), Matrix4x4f::Identity(), "unit 5 beyond the active units");
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("glUniform4fv", 0) == 0; }),
              1)
        << "the object scale";
    const std::vector<std::string> again = Record([&] { device.BeforeDrawCall(false); });
    EXPECT_EQ(std::count_if(again.begin(), again.end(),
                            [](const std::string& c) { return c.rfind("glUniform4fv", 0) == 0; }),
              0)
        << "an unchanged object scale is not sent again; matrices always are";
    EXPECT_EQ(RecordedMatrices(again, "glUniformMatrix4fv").size(), sent.size());

    // The program is taken out of use before it is destroyed, so the device is not left with a
    // pointer to it.
    device.SetShadersThreadable(nullptr, nullptr, nullptr, nullptr);
    device.DestroyGpuProgram(program);
}

// Fixed-function code is generated once per key of its own cache: a
// vertex shader is shared by every alpha test, a fragment shader by every
// lighting set-up; a known key costs no GL object. A lost context empties
// the caches and the next draw rebuilds them.
TEST_F(DrawPreparationGLES20Test, FixedFunctionCachesShareShadersBetweenKeys)
{
    if (!MakeDevice())
        return;
    GfxDeviceGLES20& device = Device();
    UseFixedFunction();
    // The three vertices coincide, so no pixel is covered. The draw still goes through
    // preparation, and that is where the shaders are looked up or generated.
    const auto draw = [&] {
        device.ImmediateBegin(kPrimitiveTriangles);
        for (int i = 0; i < 3; ++i)
            device.ImmediateVertex(0, 0, 0);
        device.ImmediateEnd();
    };
    // Reads programs, vertex shaders and fragment shaders, in that order. The caches are reached
    // through a free function rather than the device, and the exact counts below need them to be
    // empty when the test starts.
    const auto sizes = [] {
        const FixedFunctionCacheSizesGLES20 s = GetFixedFunctionCacheSizesGLES20();
        return std::vector<size_t>{s.programs, s.vertexShaders, s.fragmentShaders};
    };
    draw();
    EXPECT_EQ(sizes(), (std::vector<size_t>{1, 1, 1}));
    GfxBlendDesc alphaTested;
    alphaTested.alphaTest = kFuncGreater;
    device.SetBlendState(device.CreateBlendState(alphaTested), 0.5f);
    draw();
    EXPECT_EQ(sizes(), (std::vector<size_t>{2, 1, 2})) << "the vertex shader is shared";
    device.SetFFLighting(true, false, kColorMatDisabled);
    draw();
    EXPECT_EQ(sizes(), (std::vector<size_t>{3, 2, 2})) << "the fragment shader is shared";
    // The glCreate prefix covers both glCreateShader and glCreateProgram, so a count of zero means
    // that the repeated draw was served wholly from the caches.
    const std::vector<std::string> known = Record(draw);
    EXPECT_EQ(std::count_if(known.begin(), known.end(),
                            [](const std::string& c) { return c.rfind("glCreate", 0) == 0; }),
              0);
    EXPECT_EQ(sizes(), (std::vector<size_t>{3, 2, 2}));

    GfxDeviceServices services = GetGfxDeviceServices();
    // Only the context check is replaced in this copy of the services. The inner block limits the
    // replacement to the one call that must see a lost context.
    services.checkGraphicsContext = [] { return 2; };
    {
        ScopedGfxDeviceServices scoped(services);
        EXPECT_TRUE(device.HandleInvalidState());
    }
    EXPECT_EQ(sizes(), (std::vector<size_t>{0, 0, 0})) << "the lost context's programs are forgotten";
    device.SetBlendState(device.CreateBlendState(alphaTested), 0.5f);
    draw();
    // The counts restart at one and not at the earlier three programs: only the combination in use
    // is generated, and others would follow when drawn.
    EXPECT_EQ(sizes(), (std::vector<size_t>{1, 1, 1})) << "and made again on the next draw";
}

// One lit mesh drawn through a mesh buffer, a dynamic chunk and immediate
// mode lands on the same pixels.
TEST_F(DrawPreparationGLES20Test, OneMeshDrawsTheSameThroughEveryPath)
{
    if (!MakeDevice())
        return;
    GfxDeviceGLES20& device = Device();
    UseTarget();
    const uint8_t orange[4] = {255, 160, 40, 255};
    const Mesh mesh = MakeSphere(orange);
    // Sets the whole scene up again before each path, so that nothing left by the previous one can
    // change the next image. The camera comes before the world matrix because a new view would
    // reset it.
    const auto prepare = [&] {
        BeginScene(ColorRGBA(0, 0, 0, 1));
        UseFixedFunction();
        SetCamera();
        Matrix4x4f world;
        // The scale of 2 turns the sphere's radius of 0.5 into 1, large enough at a distance of 3
        // to fill much of the target.
        world.SetTRS(Vector3f(0.2f, -0.1f, 0), kQuaternionfIdentity, Vector3f(2, 2, 2));
        device.SetWorldMatrix(world);
        // Ambient and diffuse come from the vertex colours here, so a path that loses or swaps the
        // colour channel shows up in the image.
        device.SetFFLighting(true, false, kColorMatAmbientAndDiffuse);
        device.SetMaterial(ColorRGBA(1, 1, 1, 1), ColorRGBA(1, 1, 1, 1), ColorRGBA(0, 0, 0, 1), ColorRGBA(0, 0, 0, 1),
                           0.5f);
        device.SetAmbient(ColorRGBA(0.2f, 0.2f, 0.2f, 1));
        VertexLightRecord light;
        light.type = kVertexLightDirectional;
        light.position[0] = -0.5f, light.position[1] = -0.5f, light.position[2] = -1.0f;
        light.color[0] = light.color[1] = light.color[2] = light.color[3] = 1.0f;
        device.SetLight(0, light);
        device.DisableLights(1);
    };

    prepare();
    VBO* vbo = MakeMeshBuffer(device, mesh);
    vbo->Draw(LitBindings(), 0, uint32_t(mesh.indices.size()), kPrimitiveTriangles, 0, uint32_t(mesh.vertices.size()));
    // The draw has already been issued, so the buffer can go before the pixels are read; GL
    // carries out commands in order.
    device.DeleteVBO(vbo);
    const ShellKit::FrameImage fromBuffer = ReadTarget();

    prepare();
    DynamicVBO& dynamic = *device.GetDynamicVBO();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(kLitChannels, uint32_t(mesh.vertices.size()), uint32_t(mesh.indices.size()),
                                 DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    // Checked before the copy, because the memcpy below is right only if the chunk lays its
    // vertices out exactly as LitVertex does.
    ASSERT_EQ(dynamic.GetChunkStride(), sizeof(LitVertex));
    std::memcpy(vertices, mesh.vertices.data(), mesh.vertices.size() * sizeof(LitVertex));
    std::memcpy(indices, mesh.indices.data(), mesh.indices.size() * sizeof(uint16_t));
    // The chunk is written first, then released with the counts actually filled in, and only then
    // drawn.
    dynamic.ReleaseChunk(uint32_t(mesh.vertices.size()), uint32_t(mesh.indices.size()));
    dynamic.DrawChunk(LitBindings());
    const ShellKit::FrameImage fromChunk = ReadTarget();

    prepare();
    device.ImmediateBegin(kPrimitiveTriangles);
    // Immediate mode has no index buffer, so each index is expanded into a full vertex. The 840
    // vertices stay below the flush limit and go out in one batch. Normal and colour are set
    // before ImmediateVertex, which completes the vertex with the current values.
    for (uint16_t index : mesh.indices)
    {
        const LitVertex& v = mesh.vertices[index];
        device.ImmediateNormal(v.normal[0], v.normal[1], v.normal[2]);
        // Byte c as the float that truncates back to c.
        device.ImmediateColor((float(v.colour[0]) + 0.5f) / 255.0f, (float(v.colour[1]) + 0.5f) / 255.0f,
                              (float(v.colour[2]) + 0.5f) / 255.0f, 1.0f);
        device.ImmediateVertex(v.position[0], v.position[1], v.position[2]);
    }
    device.ImmediateEnd();
    const ShellKit::FrameImage fromImmediate = ReadTarget();

    int lit = 0;
    // Counts pixels with any red. The background is black and the ambient light gives even the
    // shaded side some red, so this measures coverage. Without it three blank images would pass
    // the comparisons below.
    for (size_t i = 0; i < fromBuffer.rgba.size(); i += 4)
        lit += fromBuffer.rgba[i] > 0;
    EXPECT_GT(lit, 200) << "the sphere covers a good part of the target";
    EXPECT_TRUE(fromChunk.rgba == fromBuffer.rgba) << "dynamic chunk";
    EXPECT_TRUE(fromImmediate.rgba == fromBuffer.rgba) << "immediate mode";
}

// A lit, fogged cube and sphere, and a checkerboard quad through a modulate
// combiner, against their golden images.
TEST_F(DrawPreparationGLES20Test, FixedFunctionScenesMatchTheirGoldenImages)
{
    if (!MakeDevice())
        return;
    GfxDeviceGLES20& device = Device();
    UseTarget();

    BeginScene(ColorRGBA(0.1f, 0.1f, 0.2f, 1));
    UseFixedFunction();
    SetCamera();
    // Vertex colours are switched off as a material source, so the surface colours come from
    // SetMaterial alone. The white given to the meshes is not bound for the same reason.
    device.SetFFLighting(true, true, kColorMatDisabled);
    device.SetMaterial(ColorRGBA(0.3f, 0.3f, 0.3f, 1), ColorRGBA(0.2f, 0.6f, 1.0f, 1), ColorRGBA(1, 1, 1, 1),
                       ColorRGBA(0, 0, 0, 1), 0.3f);
    device.SetAmbient(ColorRGBA(0.2f, 0.2f, 0.2f, 1));
    VertexLightRecord sun;
    sun.type = kVertexLightDirectional;
    // The direction the light travels: from the upper left, in front.
    sun.position[0] = 0.4f, sun.position[1] = -0.8f, sun.position[2] = -0.6f;
    sun.color[0] = sun.color[1] = sun.color[2] = sun.color[3] = 1.0f;
    device.SetLight(0, sun);
    VertexLightRecord lamp;
    lamp.type = kVertexLightPoint;
    lamp.position[0] = 1.0f, lamp.position[1] = -1.0f, lamp.position[2] = 1.5f;
    lamp.color[0] = 1.0f, lamp.color[1] = 0.5f, lamp.color[2] = 0.2f, lamp.color[3] = 1.0f;
    lamp.range = 5.0f;
    lamp.quadAtten = 1.0f;
    device.SetLight(1, lamp);
    device.DisableLights(2);
    // With the camera at z = 3 the cube's centre is 3.5 deep and keeps (6 - 3.5) / 4 = 0.625 of
    // its colour. The sphere's centre at 2.5 keeps 0.875, so the two show clearly different
    // amounts of fog.
    GfxFogParams fog;
    fog.mode = kFogLinear;
    fog.start = 2.0f;
    fog.end = 6.0f;
    fog.color[0] = 0.5f, fog.color[1] = 0.5f, fog.color[2] = 0.5f, fog.color[3] = 1.0f;
    device.EnableFog(fog);

    const uint8_t white[4] = {255, 255, 255, 255};
    ChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
    bindings.Bind(kShaderChannelNormal, kVertexCompNormal);
    for (const auto& [mesh, position, angle] :
         {std::tuple(MakeCube(white), Vector3f(-0.6f, 0.2f, -0.5f), 35.0f),
          std::tuple(MakeSphere(white), Vector3f(0.7f, -0.3f, 0.5f), 0.0f)})
    {
        Matrix4x4f world;
        // Half the angle in radians, as a quaternion needs: 35 degrees gives about 0.305. The
        // factor 0.7071 splits the sine evenly over x and y, so the quaternion keeps length 1 and
        // turns about their diagonal. An angle of 0 gives the identity.
        const float half = angle * 3.14159265f / 360.0f, axis = std::sin(half) * 0.70710678f;
        world.SetTRS(position, Quaternionf(axis, axis, 0, std::cos(half)), Vector3f(1, 1, 1));
        device.SetWorldMatrix(world);
        VBO* vbo = MakeMeshBuffer(device, mesh);
        vbo->Draw(bindings, 0, uint32_t(mesh.indices.size()), kPrimitiveTriangles, 0, uint32_t(mesh.vertices.size()));
        device.DeleteVBO(vbo);
    }
    device.DisableFog();
    ExpectGolden(ReadTarget(), "LitFoggedCubeAndSphere.png");

    // A 4 x 4 checkerboard modulated by the vertex colours of a quad.
    BeginScene(ColorRGBA(0, 0, 0, 1));
    UseFixedFunction();
    const TextureID texture = device.CreateTextureID();
    std::vector<uint8_t> board;
    // Column plus row decides the texel: an even sum is blue, an odd one white. Texel 0 is blue, 1
    // and 4 are white and 5 is blue again; 16 texels of 4 bytes make 64.
    for (int i = 0; i < 16; ++i)
        for (uint8_t v : (i % 4 + i / 4) % 2 ? std::vector<uint8_t>{255, 255, 255, 255}
                                             : std::vector<uint8_t>{60, 120, 255, 255})
            board.push_back(v);
    device.UploadTexture2D(texture, kTexDim2D, board.data(), int(board.size()), 4, 4, 4, 1, 0, 0, 0, 0);
    device.SetTextureParams(texture, kTexDim2D, 0, 1, 0, false, 0);
    Shadewright::TextureStage stage;
    // The same code serves colour and alpha. A white texel leaves the previous colour as it is; a
    // blue one under (1, 0.2, 0.2) gives 60, 24, 51.
    const uint32_t modulate = 1 << 16 | 1 << 8 | 0 | 1u << 24; // texture * previous
    stage.colorCombiner = modulate;
    stage.alphaCombiner = modulate;
    TextureCombinersHandle combiners = device.CreateTextureCombiners(1, &stage, nullptr, true, false);
    ASSERT_NE(combiners, nullptr);
    TextureBindingRecord binding;
    binding.texture = texture;
    binding.flags = uint16_t(int(kTexDim2D) | int(TextureBindingRecord::kIdentityMatrix));
    const Vector4f constant(0, 0, 0, 0);
    device.SetTextureCombinersThreadable(combiners, &binding, &constant);
    device.ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = {{-0.8f, -0.8f}, {0.8f, -0.8f}, {0.8f, 0.8f}, {-0.8f, 0.8f}};
    const float colours[4][3] = {{1, 1, 1}, {1, 0.2f, 0.2f}, {0.2f, 1, 0.2f}, {1, 1, 0.2f}};
    for (int i = 0; i < 4; ++i)
    {
        device.ImmediateColor(colours[i][0], colours[i][1], colours[i][2], 1);
        // The sign of the position picks the texture coordinate, -0.8 giving 0 and 0.8 giving 1,
        // so the board covers the quad exactly once.
        device.ImmediateTexCoordAll(corners[i][0] > 0 ? 1.0f : 0.0f, corners[i][1] > 0 ? 1.0f : 0.0f, 0);
        device.ImmediateVertex(corners[i][0], corners[i][1], 0);
    }
    device.ImmediateEnd();
    ExpectGolden(ReadTarget(), "CheckerboardModulate.png");
    // Released only after the pixels have been read, the combiners before the texture they were
    // drawn with.
    device.DeleteTextureCombiners(combiners);
    device.DeleteTexture(texture);
}
} // namespace
