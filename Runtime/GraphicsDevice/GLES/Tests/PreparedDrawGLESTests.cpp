// What the prepared-draw lists of the GLES devices could get wrong, on both
// devices and on Mesa: records of one list must each be drawn with their own
// mesh, world matrix, block and topology although only the first of a run is
// prepared in full; what changed between two lists (device state, a mesh's
// layout, a mesh drawn with other bindings) must reach the next list; the
// ES 3.0 device must leave the default vertex array object bound. Every
// picture is also drawn through the interface's generic list (the ordinary
// setters and Draw), which must give the same pixels.

#include "GlesDeviceTestFixture.h"
#include "QuadMeshGLESTest.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferPoolGLES30.h"
#include "Runtime/GraphicsDevice/GLES/GLES3VBO.h"
#include "Runtime/GraphicsDevice/GfxPreparedDraw.h"
#include "Runtime/GraphicsDevice/GfxThreadableDevice.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"
#include "Runtime/GraphicsDevice/TextureStage.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include "Platform/Gles/GlesFunctions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Draws small coloured quads through lists of prepared draws and checks pixels, recorded GL calls,
// draw statistics and the names of bound GL objects. A fixture starts the device and builds one
// opaque state block; tests derive further blocks from its description, put records for several
// screen places into a list and draw it. The base suite runs on both devices, while a derived
// suite looks into the 3.0 device's vertex array objects and buffer pool. Many lists are drawn
// twice, because the first drawing creates objects that the later ones reuse, and a stale one may
// show only then.
const uint8_t kWhitePrepared[4] = {255, 255, 255, 255};
// Alpha 64 is 64 / 255 = 0.25, against a reference of 0.5. Drawn without the test, the quad still
// writes full red.
const uint8_t kFaintRedPrepared[4] = {255, 0, 0, 64}; // below the alpha test's reference
const std::vector<int> kBlackPrepared = {0, 0, 0, 255};
const std::vector<int> kRedPixelPrepared = {255, 0, 0, 255};
const std::vector<int> kBluePixelPrepared = {0, 0, 255, 255};
const std::vector<int> kGreenPixelPrepared = {0, 255, 0, 255};

// The four places a quad is drawn at, a quarter of the display in from a side.
const Matrix4x4f kAtLeftPrepared = TranslationGLESTest(-0.5f, 0);
const Matrix4x4f kAtRightPrepared = TranslationGLESTest(0.5f, 0);
const Matrix4x4f kAtTopPrepared = TranslationGLESTest(0, 0.5f);
const Matrix4x4f kAtBottomPrepared = TranslationGLESTest(0, -0.5f);

// Which list draws: the device's own, or the interface's generic one.
enum class ListPrepared
{
    Device,
    Generic,
};

// The integer parameter is the ES version passed to StartDevice, 2 or 3.
class PreparedDrawGLESTest : public GlesDeviceTest, public ::testing::WithParamInterface<int>
{
protected:
    void TearDown() override
    {
        // The combiners belong to the device and go before the base class takes it down. The
        // pointer is null when no device could be started.
        if (m_Device)
            m_Device->DeleteTextureCombiners(m_NoStages);
        m_Device = nullptr;
        GlesDeviceTest::TearDown();
    }
    // Returns false when there is no device or no state block, and callers then leave the test. On
    // success m_Desc is a complete description that tests copy and change in one place.
    bool MakeDevice()
    {
        m_Device = static_cast<GfxThreadableDevice*>(StartDevice(GetParam()));
        if (!m_Device)
            return false;
        UseFixedFunctionOn(*m_Device);
        m_Device->SetViewport(0, 0, kDisplaySize, kDisplaySize);
        GfxDepthDesc depth;
        // The depth test passes everything and writes nothing, so neither the missing depth clear
        // nor an earlier list can hide a quad.
        depth.depthFunc = kFuncAlways;
        depth.depthWrite = false;
        m_Desc.depth = m_Device->CreateDepthState(depth);
        m_Desc.blend = m_Device->CreateBlendState(GfxBlendDesc());
        m_NoStages = m_Device->CreateTextureCombiners(0, nullptr, nullptr, true, false);
        m_Desc.combiners = m_NoStages;
        m_Desc.channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_Desc.channels.Bind(kShaderChannelColor, kVertexCompColor);
        // Made last, from the finished description. Changing a copy of m_Desc later leads to
        // another block and leaves this one as it is.
        m_Opaque = m_Device->CreateDrawStateBlock(m_Desc);
        return m_Opaque != nullptr;
    }
    GfxPreparedDraw Prepared(const GfxDrawStateBlock* block, VBO* vbo, const Matrix4x4f& world,
                           GfxPrimitiveType topology = kPrimitiveTriangles)
    {
        GfxPreparedDraw draw;
        draw.state = block;
        draw.vbo = vbo;
        // The record keeps the address of the matrix, not a copy, so the matrix must live until
        // the list is drawn. The four places are namespace constants for that reason; a temporary
        // passed here would dangle.
        draw.world = &world;
        // Six indices over four vertices, two triangles. A record with another index count has to
        // overwrite this field afterwards.
        draw.indexCount = 6;
        draw.vertexCount = 4;
        draw.topology = topology;
        return draw;
    }
    void ClearToBlack() { m_Device->Clear(kGfxClearColor, ColorRGBA(0, 0, 0, 1), 1.0f, 0); }
    void Draw(ListPrepared list, const std::vector<GfxPreparedDraw>& draws)
    {
        if (list == ListPrepared::Device)
            m_Device->DrawPrepared(draws.data(), draws.size());
        else
            m_Device->GfxDevice::DrawPrepared(draws.data(), draws.size());
    }
    // A quad moved by -0.5 in clip space has its centre at (-0.5 + 1) / 2 = 0.25 of the width,
    // hence a quarter of the display. Top uses three quarters of the height because rows count
    // from the bottom.
    static std::vector<int> Left() { return ReadPixel(kDisplaySize / 4, kDisplaySize / 2); }
    static std::vector<int> Right() { return ReadPixel(kDisplaySize * 3 / 4, kDisplaySize / 2); }
    static std::vector<int> Top() { return ReadPixel(kDisplaySize / 2, kDisplaySize * 3 / 4); }
    static std::vector<int> Bottom() { return ReadPixel(kDisplaySize / 2, kDisplaySize / 4); }
    static std::vector<int> Centre() { return ReadPixel(kDisplaySize / 2, kDisplaySize / 2); }

    GfxThreadableDevice* m_Device = nullptr;
    TextureCombinersHandle m_NoStages = nullptr;
    GfxDrawStateDesc m_Desc; // no stages, opaque, depth always, position and colour
    const GfxDrawStateBlock* m_Opaque = nullptr;
};

const ListPrepared kBothListsPrepared[] = {ListPrepared::Device, ListPrepared::Generic};
const char* NamePrepared(ListPrepared list)
{
    return list == ListPrepared::Device ? "the device's list" : "the generic list";
}

TEST_P(PreparedDrawGLESTest, EqualDescriptionsShareOneBlockAndUnusableOnesGetNone)
{
    if (!MakeDevice())
        return;
    // Blocks are shared by content: the same description asked for again returns the same pointer,
    // so pointers can be compared to tell states apart.
    EXPECT_EQ(m_Device->CreateDrawStateBlock(m_Desc), m_Opaque);
    // Each row changes one part of the description, to show that this part takes part in the
    // comparison. If one were ignored, two different states would share a block and one of them
    // would draw wrongly.
    const struct
    {
        const char* name;
        void (*change)(GfxDrawStateDesc&, GfxThreadableDevice&);
    } kChanges[] = {
        {"blend", [](GfxDrawStateDesc& d, GfxThreadableDevice& device) {
             GfxBlendDesc blend;
             blend.alphaTest = kFuncGreater;
             d.blend = device.CreateBlendState(blend);
         }},
        {"alpha reference", [](GfxDrawStateDesc& d, GfxThreadableDevice&) { d.alphaRef = 0.5f; }},
        {"depth", [](GfxDrawStateDesc& d, GfxThreadableDevice& device) {
             GfxDepthDesc depth;
             depth.depthFunc = kFuncLEqual;
             d.depth = device.CreateDepthState(depth);
         }},
        {"channels", [](GfxDrawStateDesc& d, GfxThreadableDevice&) { d.channels.Unbind(kVertexCompColor); }},
        {"a stage's colour", [](GfxDrawStateDesc& d, GfxThreadableDevice&) {
             d.stageCount = 1;
             d.colors[0] = Vector4f(1, 0, 0, 1);
         }},
    };
    // Every new block is compared with all earlier ones and not only with the opaque one, so two
    // changes that collapse into the same block are found too.
    std::vector<const GfxDrawStateBlock*> made = {m_Opaque};
    for (const auto& change : kChanges)
    {
        SCOPED_TRACE(change.name);
        GfxDrawStateDesc desc = m_Desc;
        change.change(desc, *m_Device);
        const GfxDrawStateBlock* block = m_Device->CreateDrawStateBlock(desc);
        ASSERT_NE(block, nullptr);
        for (const GfxDrawStateBlock* other : made)
            EXPECT_NE(block, other);
        // Asked for a second time, the changed description must find its own block again and not
        // make another.
        EXPECT_EQ(m_Device->CreateDrawStateBlock(desc), block);
        made.push_back(block);
    }

    // Unusable: no blend, no depth, a stage count out of range, combiners
    // whose stage the description does not resolve.
    GfxDrawStateDesc noBlend = m_Desc, noDepth = m_Desc, negative = m_Desc, tooMany = m_Desc, unresolved = m_Desc;
    noBlend.blend = nullptr;
    noDepth.depth = nullptr;
    negative.stageCount = -1;
    tooMany.stageCount = GfxDrawStateDesc::kMaxStages + 1;
    Shadewright::TextureStage stage;
    stage.colorCombiner = stage.alphaCombiner = 1 << 16 | 1 << 8 | 1u << 24;
    TextureCombinersHandle combiners = m_Device->CreateTextureCombiners(1, &stage, nullptr, true, false);
    ASSERT_NE(combiners, nullptr);
    // These combiners have one stage while the description still has a stage count of 0, so there
    // is no texture binding for that stage. The other four copies each break a single field.
    unresolved.combiners = combiners;
    for (const GfxDrawStateDesc* desc : {&noBlend, &noDepth, &negative, &tooMany, &unresolved})
        EXPECT_EQ(m_Device->CreateDrawStateBlock(*desc), nullptr);
    m_Device->DeleteTextureCombiners(combiners);
}

TEST_P(PreparedDrawGLESTest, EveryRecordOfAListIsDrawnWithItsOwnMeshAndWorld)
{
    if (!MakeDevice())
        return;
    VBO* red = MakeQuadGLESTest(*m_Device, kPositionColourGLESTest, kRedGLESTest);
    VBO* blue = MakeQuadGLESTest(*m_Device, kColourFirstGLESTest, kBlueGLESTest); // another stride and offsets
    // Each mesh twice, the two layouts in turn, and the same mesh twice in a row.
    const std::vector<GfxPreparedDraw> draws = {
        Prepared(m_Opaque, red, kAtLeftPrepared), Prepared(m_Opaque, blue, kAtRightPrepared),
        Prepared(m_Opaque, red, kAtTopPrepared), Prepared(m_Opaque, red, kAtBottomPrepared)};
    for (ListPrepared list : kBothListsPrepared)
    {
        SCOPED_TRACE(NamePrepared(list));
        ClearToBlack();
        // A copy, because the counters go on during the list; the difference is what these four
        // records added.
        const GfxDrawStats before = m_Device->GetFrameStats().draw;
        Draw(list, draws);
        const GfxDrawStats& after = m_Device->GetFrameStats().draw;
        EXPECT_EQ(after.drawCalls - before.drawCalls, 4);
        // Four records of two triangles give 8, and four records of four vertices give 16. A
        // record drawn by the short path must be counted like one prepared in full.
        EXPECT_EQ(after.triangles - before.triangles, 8);
        EXPECT_EQ(after.primitives - before.primitives, 8);
        EXPECT_EQ(after.vertices - before.vertices, 16);
        EXPECT_EQ(Left(), kRedPixelPrepared);
        EXPECT_EQ(Right(), kBluePixelPrepared);
        EXPECT_EQ(Top(), kRedPixelPrepared);
        EXPECT_EQ(Bottom(), kRedPixelPrepared);
        // A quad drawn with an identity world matrix covers the centre, so black there shows that
        // no record lost its own matrix.
        EXPECT_EQ(Centre(), kBlackPrepared);
    }
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
    m_Device->DeleteVBO(red);
    m_Device->DeleteVBO(blue);
}

TEST_P(PreparedDrawGLESTest, ABlockChangedWithinTheListReachesItsRecords)
{
    if (!MakeDevice())
        return;
    // The faint quad passes no alpha test of reference 0.5.
    GfxDrawStateDesc tested = m_Desc;
    GfxBlendDesc blend;
    blend.alphaTest = kFuncGreater;
    tested.blend = m_Device->CreateBlendState(blend);
    // The reference is part of the block, not of the blend state, so both are needed to make the
    // faint quad fail: 0.25 is not greater than 0.5.
    tested.alphaRef = 0.5f;
    const GfxDrawStateBlock* alphaTested = m_Device->CreateDrawStateBlock(tested);
    ASSERT_NE(alphaTested, nullptr);
    VBO* faint = MakeQuadGLESTest(*m_Device, kPositionColourGLESTest, kFaintRedPrepared);
    // The order opaque, tested, tested, opaque covers a switch in each direction and a run of two
    // records with the same block. The run's second record must keep the test that the first one
    // set.
    const std::vector<GfxPreparedDraw> draws = {Prepared(m_Opaque, faint, kAtLeftPrepared),
                                                Prepared(alphaTested, faint, kAtRightPrepared),
                                                Prepared(alphaTested, faint, kAtBottomPrepared),
                                                Prepared(m_Opaque, faint, kAtTopPrepared)};
    const std::vector<int> faintRed = {255, 0, 0, 64};
    for (ListPrepared list : kBothListsPrepared)
    {
        SCOPED_TRACE(NamePrepared(list));
        ClearToBlack();
        Draw(list, draws);
        EXPECT_EQ(Left()[0], 255);
        EXPECT_EQ(Right(), kBlackPrepared) << "the opaque block's state stayed";
        EXPECT_EQ(Bottom(), kBlackPrepared);
        EXPECT_EQ(Top()[0], 255) << "the alpha-tested block's state stayed";
    }
    m_Device->DeleteVBO(faint);
}

TEST_P(PreparedDrawGLESTest, ATopologyChangedWithinTheListGetsItsOwnProgram)
{
    if (!MakeDevice())
        return;
    VBO* red = MakeQuadGLESTest(*m_Device, kPositionColourGLESTest, kRedGLESTest);
    // Points stand between two triangle records with the same block and mesh, so the topology is
    // the one thing that can make the program change.
    const std::vector<GfxPreparedDraw> draws = {Prepared(m_Opaque, red, kAtLeftPrepared),
                                                Prepared(m_Opaque, red, kAtRightPrepared, kPrimitivePoints),
                                                Prepared(m_Opaque, red, kAtTopPrepared)};
    for (ListPrepared list : kBothListsPrepared)
    {
        SCOPED_TRACE(NamePrepared(list));
        // This first drawing creates the programs, so the recorded second one holds only the calls
        // of a settled list.
        Draw(list, draws); // every program made and current once
        const std::vector<std::string> calls = Record([&] { Draw(list, draws); });
        // Points write gl_PointSize: another program around the second draw.
        std::vector<size_t> draws_, programs;
        for (size_t i = 0; i < calls.size(); ++i)
        {
            if (calls[i].rfind("glDrawElements(", 0) == 0)
                draws_.push_back(i);
            if (calls[i].rfind("glUseProgram(", 0) == 0)
                programs.push_back(i);
        }
        // The checks below index this vector, so any count other than three has to stop the test.
        ASSERT_EQ(draws_.size(), 3u);
        // True if a glUseProgram call lies strictly between two positions in the recorded calls.
        // Both gaps are checked, because the triangles need their program back after the points.
        const auto between = [&](size_t from, size_t to) {
            for (size_t p : programs)
                if (p > from && p < to)
                    return true;
            return false;
        };
        EXPECT_TRUE(between(draws_[0], draws_[1])) << "the points were drawn with the triangles' program";
        EXPECT_TRUE(between(draws_[1], draws_[2])) << "the triangles were drawn with the points' program";
        EXPECT_EQ(calls[draws_[1]].rfind("glDrawElements(0", 0), 0u) << calls[draws_[1]]; // GL_POINTS
    }
    m_Device->DeleteVBO(red);
}

// Writes the quad's positions and colour through the mesh's mapped stream
// 0 (whole vertices: a map may hand out a fresh buffer).
void WriteQuadThroughMapPrepared(VBO& vbo, const uint8_t (&rgba)[4])
{
    MappedStream mapped;
    // A failed assertion leaves just this helper. The calling test goes on and then fails on its
    // pixels.
    ASSERT_TRUE(vbo.MapVertexStream(mapped, 0));
    uint8_t* bytes = static_cast<uint8_t*>(mapped.pointer);
    for (int i = 0; i < 4; ++i)
    {
        // The offsets come from the position and colour layout, so the mesh must have been filled
        // with that layout for the bytes to land in the right places.
        uint8_t* vertex = bytes + i * kPositionColourGLESTest.stride;
        const float position[3] = {kQuadCornersGLESTest[i][0], kQuadCornersGLESTest[i][1], 0};
        std::memcpy(vertex + kPositionColourGLESTest.position, position, sizeof(position));
        std::memcpy(vertex + kPositionColourGLESTest.colour, rgba, 4);
    }
    // The stream has to be unmapped before the next draw, since GL does not draw from a buffer
    // that is still mapped in the ordinary way.
    vbo.UnmapVertexStream(0);
}

// Six indices of vertex 0: nothing is drawn.
void SetDegenerateIndicesPrepared(VBO& vbo)
{
    // Three equal corners make a triangle without area. Six indices are kept so that records made
    // earlier, with an index count of 6, still fit the buffer.
    const uint16_t indices[6] = {0, 0, 0, 0, 0, 0};
    IndexBufferData index;
    index.indices = indices;
    index.count = 6;
    vbo.SetIndexData(index);
}

// Each row changes something between two lists of the same records; the
// second list must show it.
struct ChangeBetweenListsPrepared
{
    const char* name;
    // Receives the device and the second mesh only; the first mesh stays unchanged, and in the
    // rows about the mesh its picture must stay the same.
    void (*change)(GfxThreadableDevice&, VBO& second);
    // A channel of -1 is not compared. The lighting row uses it for alpha.
    std::vector<int> firstBefore, secondBefore, firstAfter, secondAfter; // pixels at left and right
    bool dynamicSecond = false; // the second mesh's stream is written through maps
};

TEST_P(PreparedDrawGLESTest, WhatChangedBetweenListsReachesTheNextList)
{
    if (!MakeDevice())
        return;
    const ChangeBetweenListsPrepared kChanges[] = {
        {"the second mesh's layout and colours",
         [](GfxThreadableDevice&, VBO& second) { FillQuadGLESTest(second, kColourFirstGLESTest, kBlueGLESTest); },
         kRedPixelPrepared, kRedPixelPrepared, kRedPixelPrepared, kBluePixelPrepared},
        {"the second mesh drawn with other bindings in between",
         [](GfxThreadableDevice& device, VBO& second) {
             // Only the position is bound and the current colour is green. If the colour array
             // stayed off afterwards, the next list would draw the second quad green instead of
             // its own red.
             ChannelBindings position;
             position.Bind(kShaderChannelVertex, kVertexCompVertex);
             device.SetColor(ColorRGBA(0, 1, 0, 1));
             device.SetShadersThreadable(nullptr, nullptr, nullptr, nullptr);
             second.Draw(position, 0, 6, kPrimitiveTriangles, 0, 4);
         },
         kRedPixelPrepared, kRedPixelPrepared, kRedPixelPrepared, kRedPixelPrepared},
        {"the second mesh's colours written through its mapped stream",
         [](GfxThreadableDevice&, VBO& second) { WriteQuadThroughMapPrepared(second, kBlueGLESTest); },
         kRedPixelPrepared, kRedPixelPrepared, kRedPixelPrepared, kBluePixelPrepared, true},
        {"the second mesh's indices, set while its draws may still read the old ones",
         [](GfxThreadableDevice&, VBO& second) { SetDegenerateIndicesPrepared(second); }, kRedPixelPrepared,
         kRedPixelPrepared, kRedPixelPrepared, kBlackPrepared},
        {"the view matrix",
         [](GfxThreadableDevice& device, VBO&) { device.SetViewMatrix(TranslationGLESTest(0, 0.5f)); },
         kRedPixelPrepared, kRedPixelPrepared, kBlackPrepared, kBlackPrepared},
        {"the fixed-function lighting (no lights: black)",
         [](GfxThreadableDevice& device, VBO&) {
             // With lighting on, no lights and black ambient and material, the colour must be
             // black. The block is the same as before, so the list has to notice device state that
             // changed outside the block.
             device.DisableLights(0);
             device.SetAmbient(ColorRGBA(0, 0, 0, 1));
             device.SetMaterial(ColorRGBA(0, 0, 0, 1), ColorRGBA(0, 0, 0, 1), ColorRGBA(0, 0, 0, 1),
                                ColorRGBA(0, 0, 0, 1), 0);
             device.SetFFLighting(true, false, kColorMatDisabled);
         },
         kRedPixelPrepared, kRedPixelPrepared, {0, 0, 0, -1}, {0, 0, 0, -1}},
    };
    for (const ChangeBetweenListsPrepared& row : kChanges)
    {
        SCOPED_TRACE(row.name);
        // Puts back the device state that an earlier row changed. Without it the view row's shift
        // by 0.5 would carry over and the lighting row would find black where it expects red.
        UseFixedFunctionOn(*m_Device);
        // New meshes for each row, so that no row starts with objects already made or repaired by
        // the one before.
        VBO* first = MakeQuadGLESTest(*m_Device, kPositionColourGLESTest, kRedGLESTest);
        VBO* second = MakeQuadGLESTest(*m_Device, kPositionColourGLESTest, kRedGLESTest, row.dynamicSecond);
        // The second record is the one drawn after a prepared first.
        const std::vector<GfxPreparedDraw> draws = {Prepared(m_Opaque, first, kAtLeftPrepared),
                                                    Prepared(m_Opaque, second, kAtRightPrepared)};
        // Replaces a channel by -1 where the expected value is negative, so whole vectors can be
        // compared: {0, 0, 0, 255} against {0, 0, 0, -1} becomes {0, 0, 0, -1} and matches.
        const auto pixels = [](const std::vector<int>& expected, std::vector<int> got) {
            for (size_t i = 0; i < got.size() && i < expected.size(); ++i)
                if (expected[i] < 0)
                    got[i] = -1;
            return got;
        };
        // Twice each side: a mesh's first list makes what its next ones reuse.
        for (int i = 0; i < 2; ++i)
        {
            ClearToBlack();
            m_Device->DrawPrepared(draws.data(), draws.size());
            EXPECT_EQ(pixels(row.firstBefore, Left()), row.firstBefore);
            EXPECT_EQ(pixels(row.secondBefore, Right()), row.secondBefore);
        }
        row.change(*m_Device, *second);
        // The first list has to pick up the change, and the second must still show it when it
        // reuses what the first one stored.
        for (int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(i == 0 ? "the first list after the change" : "the second list after the change");
            ClearToBlack();
            m_Device->DrawPrepared(draws.data(), draws.size());
            EXPECT_EQ(pixels(row.firstAfter, Left()), row.firstAfter);
            EXPECT_EQ(pixels(row.secondAfter, Right()), row.secondAfter);
        }
        EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
        m_Device->DeleteVBO(first);
        m_Device->DeleteVBO(second);
    }
}

TEST_P(PreparedDrawGLESTest, ABlocksTextureStagesReachItsDraws)
{
    if (!MakeDevice())
        return;
    const TextureID texture = m_Device->CreateTextureID();
    // A single texel, so the result does not depend on texture coordinates, for which the block
    // binds no channel. White times green is green, and a white result would mean that the stage
    // was not applied.
    const uint8_t green[4] = {0, 255, 0, 255};
    m_Device->UploadTexture2D(texture, kTexDim2D, green, 4, 1, 1, 4, 1, 0, 0, 0, 0);
    m_Device->SetTextureParams(texture, kTexDim2D, 0, 1, 0, false, 0);
    Shadewright::TextureStage stage;
    stage.colorCombiner = stage.alphaCombiner = 1 << 16 | 1 << 8 | 1u << 24; // texture * previous
    TextureCombinersHandle combiners = m_Device->CreateTextureCombiners(1, &stage, nullptr, true, false);
    ASSERT_NE(combiners, nullptr);
    GfxDrawStateDesc textured = m_Desc;
    textured.combiners = combiners;
    // Must agree with the one stage of the combiners; a description that leaves a stage unresolved
    // gets no block.
    textured.stageCount = 1;
    textured.stages[0].texture = texture;
    textured.stages[0].flags = uint16_t(int(kTexDim2D) | int(TextureBindingRecord::kIdentityMatrix));
    const GfxDrawStateBlock* block = m_Device->CreateDrawStateBlock(textured);
    ASSERT_NE(block, nullptr);
    VBO* white = MakeQuadGLESTest(*m_Device, kPositionColourGLESTest, kWhitePrepared);
    // The untextured record comes first and the textured ones follow. On the second pass it is
    // drawn after them, so a texture stage left on would turn the left quad green.
    const std::vector<GfxPreparedDraw> draws = {Prepared(m_Opaque, white, kAtLeftPrepared),
                                                Prepared(block, white, kAtRightPrepared),
                                                Prepared(block, white, kAtTopPrepared)};
    const std::vector<int> whitePixel = {255, 255, 255, 255};
    for (ListPrepared list : kBothListsPrepared)
    {
        SCOPED_TRACE(NamePrepared(list));
        ClearToBlack();
        Draw(list, draws);
        EXPECT_EQ(Left(), whitePixel);
        EXPECT_EQ(Right(), kGreenPixelPrepared);
        EXPECT_EQ(Top(), kGreenPixelPrepared);
    }
    m_Device->DeleteVBO(white);
    m_Device->DeleteTextureCombiners(combiners);
    m_Device->DeleteTexture(texture);
}

TEST_P(PreparedDrawGLESTest, SkippedRecordsAndEmptyListsDrawNothing)
{
    if (!MakeDevice())
        return;
    VBO* red = MakeQuadGLESTest(*m_Device, kPositionColourGLESTest, kRedGLESTest);
    // Each record lacks one required pointer: the state, the mesh and, set below, the world
    // matrix.
    std::vector<GfxPreparedDraw> draws = {Prepared(nullptr, red, kAtLeftPrepared), Prepared(m_Opaque, nullptr, kAtLeftPrepared),
                                          Prepared(m_Opaque, red, kAtLeftPrepared)};
    // Prepared takes the matrix by reference and cannot express a missing one, so the field is
    // cleared afterwards.
    draws[2].world = nullptr;
    ClearToBlack();
    const int before = m_Device->GetFrameStats().draw.drawCalls;
    m_Device->DrawPrepared(draws.data(), draws.size());
    // An empty list may come with a null pointer.
    m_Device->DrawPrepared(nullptr, 0);
    // Skipped records must not be counted either, so the statistics are compared along with the
    // picture.
    EXPECT_EQ(m_Device->GetFrameStats().draw.drawCalls, before);
    EXPECT_EQ(Left(), kBlackPrepared);
    m_Device->DeleteVBO(red);
}

// The 3.0 device's prepared draws leave the mesh's vertex array object
// bound from one record to the next; after the list the default one must
// be bound again, or the next code's attributes would land in the mesh's.
class PreparedDrawGLES30Test : public PreparedDrawGLESTest
{
protected:
    void TearDown() override
    {
        if (m_Device)
        {
            // The meshes go before the base class stops the device. Tests that call MakeDevice
            // alone leave both pointers null, so DeleteVBO is also called with null here.
            m_Device->DeleteVBO(m_Red);
            m_Device->DeleteVBO(m_Blue);
        }
        PreparedDrawGLESTest::TearDown();
    }
    // A red and a blue quad of two layouts, left and right, as one list;
    // the list drawn once (each record prepared, the second one's object
    // made).
    bool MakeTwoQuads()
    {
        if (!MakeDevice())
            return false;
        m_Red = MakeQuadGLESTest(*m_Device, kPositionColourGLESTest, kRedGLESTest);
        m_Blue = MakeQuadGLESTest(*m_Device, kColourFirstGLESTest, kBlueGLESTest);
        // The meshes have different strides and offsets. If the second record kept the first one's
        // attribute set-up, its position or colour would be read from the wrong bytes.
        m_TwoQuads = {Prepared(m_Opaque, m_Red, kAtLeftPrepared), Prepared(m_Opaque, m_Blue, kAtRightPrepared)};
        m_Device->DrawPrepared(m_TwoQuads.data(), m_TwoQuads.size());
        return true;
    }

    VBO* m_Red = nullptr;
    VBO* m_Blue = nullptr;
    std::vector<GfxPreparedDraw> m_TwoQuads;
};

TEST_P(PreparedDrawGLES30Test, AQuadsRecordAfterAPreparedOneLeavesItsMeshObjectAlone)
{
    if (!MakeDevice())
        return;
    // Quads draw through the default object; a prepared record before them
    // left its mesh's object bound, which must not take the quads' set-up.
    VBO* red = MakeQuadGLESTest(*m_Device, kPositionColourGLESTest, kRedGLESTest);
    // The layout differs from that of the quads mesh, so a quad set-up written into this mesh's
    // object would spoil the blue picture on the next pass.
    VBO* blue = MakeQuadGLESTest(*m_Device, kColourFirstGLESTest, kBlueGLESTest);
    VBO* quads = MakeQuadGLESTest(*m_Device, kPositionColourGLESTest, kRedGLESTest);
    // One quad takes four indices, in corner order, in place of the six of two triangles.
    const uint16_t quadIndices[4] = {0, 1, 2, 3};
    IndexBufferData index;
    index.indices = quadIndices;
    index.count = 4;
    quads->SetIndexData(index);
    std::vector<GfxPreparedDraw> draws = {Prepared(m_Opaque, red, kAtLeftPrepared),
                                          Prepared(m_Opaque, blue, kAtRightPrepared),
                                          Prepared(m_Opaque, quads, kAtTopPrepared, kPrimitiveQuads)};
    // Prepared filled in 6, which would run past the four indices set above.
    draws[2].indexCount = 4;
    // Damage done to the blue mesh's object by the quads record would show only when that object
    // is used again, so the list is drawn three times.
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        ClearToBlack();
        m_Device->DrawPrepared(draws.data(), draws.size());
        EXPECT_EQ(Left(), kRedPixelPrepared);
        EXPECT_EQ(Right(), kBluePixelPrepared);
        EXPECT_EQ(Top(), kRedPixelPrepared);
    }
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
    m_Device->DeleteVBO(red);
    m_Device->DeleteVBO(blue);
    m_Device->DeleteVBO(quads);
}

// The pool hands out again only buffers no draw read in the last frames:
// a record drawn through the fast path must stamp its mesh's buffers too.
TEST_P(PreparedDrawGLES30Test, EveryRecordMarksItsMeshBuffersUsed)
{
    if (!MakeTwoQuads())
        return;
    DataBufferPoolGLES30& pool = GetDataBufferPoolGLES30();
    // Moves the pool on by two frames, so the stamps left by MakeTwoQuads are old. Without this
    // the buffers would already carry the current frame, and the check could not tell whether the
    // list below stamped them.
    pool.EndFrame();
    pool.EndFrame();
    m_Device->DrawPrepared(m_TwoQuads.data(), m_TwoQuads.size());
    for (VBO* vbo : {m_Red, m_Blue})
    {
        const GLES3VBO& mesh = static_cast<const GLES3VBO&>(*vbo);
        // Looked up after the draw, through the slot that the mesh currently uses for stream 0,
        // because this is the buffer the draw has read.
        const DataBufferGLES30* stream = mesh.GetStreamBuffer(0, mesh.GetCurrentSlot(0));
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->GetLastUseFrame(), pool.GetFrame()) << (vbo == m_Red ? "full draw" : "fast draw");
    }
    EXPECT_EQ(Right(), kBluePixelPrepared);
}

// Prepared draws bind a mesh's vertex array object without comparing its
// buffers: every change that gives the mesh another buffer or layout must
// make the next list point the object again. Each row changes the second
// record's mesh (drawn as a fast record) between lists; GL's own record of
// the object must then name the mesh's current buffers, and the pixels
// show what those hold.
struct BufferChangeGLES30Prepared
{
    const char* name;
    void (*change)(GLES3VBO& second);
    std::vector<int> secondAfter; // -1: not compared
};

TEST_P(PreparedDrawGLES30Test, EveryChangeOfAMeshsBuffersReachesItsVertexArray)
{
    if (!MakeDevice())
        return;
    // For the skinning output row the buffer names are what counts; nothing has written the new
    // buffer, so its pixels are not compared.
    const std::vector<int> kAny = {-1, -1, -1, -1};
    const BufferChangeGLES30Prepared kChanges[] = {
        {"the stream mapped while a draw may read it (another slot)",
         [](GLES3VBO& second) { WriteQuadThroughMapPrepared(second, kBlueGLESTest); }, kBluePixelPrepared},
        {"the stream mapped twice in one frame",
         [](GLES3VBO& second) {
             WriteQuadThroughMapPrepared(second, kRedGLESTest);
             // A draw of zero indices produces no pixels but counts as a use of the slot just
             // written. The next map in the same frame then has to move to another buffer instead
             // of overwriting this one.
             second.Draw(ChannelBindings(), 0, 0, kPrimitiveTriangles, 0, 4); // marks the new slot in use
             WriteQuadThroughMapPrepared(second, kBlueGLESTest);
         },
         kBluePixelPrepared},
        {"new indices while the old buffer may be read", [](GLES3VBO& second) { SetDegenerateIndicesPrepared(second); },
         kBlackPrepared},
        {"a new layout", [](GLES3VBO& second) { FillQuadGLESTest(second, kColourFirstGLESTest, kBlueGLESTest); },
         kBluePixelPrepared},
        {"stream 0 made a skinning output", [](GLES3VBO& second) { second.GetSkinningOutputBuffer(); }, kAny},
        {"the buffers rebuilt after a lost context", [](GLES3VBO& second) { second.RecreateGpuBuffers(); },
         kRedPixelPrepared},
    };
    for (const BufferChangeGLES30Prepared& row : kChanges)
    {
        SCOPED_TRACE(row.name);
        VBO* first = MakeQuadGLESTest(*m_Device, kPositionColourGLESTest, kRedGLESTest);
        // The last argument makes the stream dynamic, as the rows that write through maps need.
        // The first mesh is not dynamic and serves as the control on the left.
        VBO* secondVBO = MakeQuadGLESTest(*m_Device, kPositionColourGLESTest, kRedGLESTest, true);
        GLES3VBO& second = static_cast<GLES3VBO&>(*secondVBO);
        const std::vector<GfxPreparedDraw> draws = {Prepared(m_Opaque, first, kAtLeftPrepared),
                                                    Prepared(m_Opaque, secondVBO, kAtRightPrepared)};
        // The first list makes the second mesh's vertex array object and the next one reuses it,
        // so the change below meets an object already in use.
        for (int i = 0; i < 2; ++i)
            m_Device->DrawPrepared(draws.data(), draws.size());
        ASSERT_EQ(Right(), kRedPixelPrepared);
        const DataBufferGLES30* streamBefore = second.GetStreamBuffer(0, second.GetCurrentSlot(0));
        // The names are stored as numbers, because the buffer objects themselves may be replaced
        // or released by the change. 0 stands for no buffer.
        const uint32_t streamNameBefore = streamBefore ? streamBefore->GetName() : 0;
        const uint32_t indexNameBefore = second.GetIndexBuffer() ? second.GetIndexBuffer()->GetName() : 0;
        row.change(second);
        // Fetched again after the change, as the current slot or the buffer in it may be a
        // different one now.
        const DataBufferGLES30* stream = second.GetStreamBuffer(0, second.GetCurrentSlot(0));
        ASSERT_NE(stream, nullptr);
        ASSERT_NE(second.GetIndexBuffer(), nullptr);
        // Each row's change gives the mesh another stream or index buffer
        // (or, for the layout, both).
        EXPECT_TRUE(stream->GetName() != streamNameBefore || second.GetIndexBuffer()->GetName() != indexNameBefore);
        for (int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(i == 0 ? "the first list after the change" : "the second list after the change");
            ClearToBlack();
            m_Device->DrawPrepared(draws.data(), draws.size());
            GlesFunctions& gl = Gl();
            GLint position = -1, elements = -1, bound = -1;
            // Attribute bindings and the element buffer binding are stored in the vertex array
            // object, so GL reports them for the mesh only while its object is bound. Attribute 0
            // is taken for the position.
            gl.glBindVertexArray(second.GetVertexArray());
            gl.glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &position);
            gl.glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
            // Bound back so that attribute set-up by later draws does not go into the mesh's
            // object.
            gl.glBindVertexArray(0);
            // Compared with GL's own record, because pixels can look right by chance while the
            // object still names an old buffer whose contents have not been overwritten.
            EXPECT_EQ(position, GLint(stream->GetName()));
            EXPECT_EQ(elements, GLint(second.GetIndexBuffer()->GetName()));
            gl.glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
            EXPECT_EQ(bound, 0);
            // The first channel decides for the whole pixel: -1 there means that the row has no
            // expected colour.
            if (row.secondAfter[0] >= 0)
            {
                EXPECT_EQ(Right(), row.secondAfter);
            }
            EXPECT_EQ(Left(), kRedPixelPrepared);
        }
        EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
        m_Device->DeleteVBO(first);
        m_Device->DeleteVBO(secondVBO);
    }
}

TEST_P(PreparedDrawGLES30Test, TheDefaultVertexArrayIsBoundAfterTheList)
{
    if (!MakeTwoQuads())
        return;
    m_Device->DrawPrepared(m_TwoQuads.data(), m_TwoQuads.size()); // the second record drawn after a prepared one
    GLint bound = -1;
    // Queried directly after the list, before any other call could bind an object itself.
    Gl().glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    // A draw through the default object after it.
    ClearToBlack();
    // The list leaves the matrix of its last record behind, so the world matrix is set again; with
    // identity the quad covers the centre, which is read below.
    m_Device->SetWorldMatrix(Matrix4x4f::Identity());
    m_Device->SetShadersThreadable(nullptr, nullptr, nullptr, nullptr);
    // The indices come from an array in memory and not from the mesh's index buffer, which takes
    // the draw off the prepared path.
    m_Red->DrawWithIndices(m_Desc.channels, kQuadIndicesGLESTest, 6, kPrimitiveTriangles, 0, 4, 4);
    EXPECT_EQ(Centre(), kRedPixelPrepared);
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace

// The suffix turns the parameter into a readable test name; GoogleTest accepts only letters,
// digits and underscores there, and the names must differ within a suite.
INSTANTIATE_TEST_SUITE_P(BothDevices, PreparedDrawGLESTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 2 ? std::string("GLES20") : std::string("GLES30");
                         });
// Version 3 alone, since these tests cast meshes to GLES3VBO and query vertex array objects. Tests
// defined for the base fixture are not repeated here, because a parameterised test belongs to the
// fixture it names.
INSTANTIATE_TEST_SUITE_P(TheES3Device, PreparedDrawGLES30Test, ::testing::Values(3),
                         [](const ::testing::TestParamInfo<int>&) { return std::string("GLES30"); });
