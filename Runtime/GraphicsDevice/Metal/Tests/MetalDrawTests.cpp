// Draw preparation of the Metal device: the uniform ring, program values and
// built-in matrices in the uniform blocks, the buffer index plan and the
// vertex descriptors.

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/Metal/ConstantBufferRingMetal.h"
#include "Runtime/GraphicsDevice/Metal/MetalModule_Local.h"
#include "Runtime/GraphicsDevice/Metal/Tests/MetalDrawFixture.h"
#include "Runtime/GraphicsDevice/Metal/DynamicMetalVBO.h"
#include "Runtime/GraphicsDevice/Metal/DynamicRingMetal.h"
#include "Runtime/GraphicsDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GraphicsDevice/Metal/MetalVBO.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"
#include "Runtime/GraphicsDevice/TextureStage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace
{
// Makes an owned copy, so bytes read from a ring buffer can still be compared after the ring has
// moved on to another block.
std::vector<uint8_t> Bytes(const uint8_t* at, size_t count)
{
    return std::vector<uint8_t>(at, at + count);
}

// Drives the uniform ring alone, without a shell. SetUp begins no frame, so each test calls
// BeginFrame with the number it needs before it lays out a block.
class MetalRingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = Mtl::Strong<Mtl::Device>::Adopt(new Mtl::Device());
        m_Ring = std::make_unique<ConstantBufferRingMetal>(m_Device.get());
        // Calls made while the ring is constructed are dropped, so the counts in the tests cover
        // only what the frames cause.
        Mtl::ClearCallLog();
    }
    // One draw's block of size bytes for the vertex stage.
    void LayOut(int32_t size)
    {
        // The order is fixed: open the block, reserve for the stages, then finish. Size, start and
        // stage pointers are read only after FinishLayout.
        m_Ring->BeginBlock();
        m_Ring->Reserve(kShaderVertex, size);
        m_Ring->FinishLayout();
    }
    // Declared before the ring because members are destroyed in reverse order and the ring was
    // given only a plain pointer to the device.
    Mtl::Strong<Mtl::Device> m_Device;
    std::unique_ptr<ConstantBufferRingMetal> m_Ring;
};

// One buffer holds 524288 bytes. Blocks of 200000 bytes start at 0 and 200000; a third would end
// at 600000, so it goes to the start of the next buffer instead of being split.
TEST_F(MetalRingTest, ABlockThatDoesNotFitMovesWholeToTheNextBuffer)
{
    m_Ring->BeginFrame(1);
    LayOut(200000);
    EXPECT_EQ(m_Ring->BlockStart(), 0);
    EXPECT_EQ(m_Ring->BlockSize(), 200000) << "already a multiple of 64";
    uint8_t* block = m_Ring->StageBlock(kShaderVertex).data;
    // The factor 7 is odd, so the pattern repeats only every 256 bytes and a copy shifted by a
    // smaller amount would not compare equal.
    for (int i = 0; i < 200000; ++i)
        block[i] = uint8_t(i * 7);
    const std::vector<uint8_t> written = Bytes(block, 200000);
    Mtl::Buffer* first = m_Ring->CurrentBuffer();

    // The second block ends at 400000, which still fits, so only its start changes.
    m_Ring->CopyForward();
    EXPECT_EQ(m_Ring->BlockStart(), 200000);
    m_Ring->CopyForward();
    EXPECT_NE(m_Ring->CurrentBuffer(), first) << "400000 + 200000 exceeds 512 KiB";
    EXPECT_EQ(m_Ring->BlockStart(), 0);
    EXPECT_EQ(Bytes(m_Ring->StageBlock(kShaderVertex).data, 200000), written) << "copied whole";

    // The new block follows the copied one in the second buffer: it starts at 200000, and its 100
    // bytes round up to two units of 64.
    LayOut(100);
    EXPECT_EQ(m_Ring->BlockSize(), 128) << "rounded up to 64";
    EXPECT_EQ(m_Ring->BlockStart(), 200000);
    // The next free byte is 200128, and 200128 + 400000 is past 524288.
    LayOut(400000);
    EXPECT_EQ(m_Ring->BlockStart(), 0) << "a new layout that does not fit starts the next buffer";
}

// A write is all or nothing: it must start at 0 or later and end within the 16 reserved bytes,
// although the block behind them is 64 bytes long.
TEST_F(MetalRingTest, UniformsAreWrittenOnlyInsideTheirStagesReservation)
{
    m_Ring->BeginFrame(1);
    m_Ring->BeginBlock();
    m_Ring->Reserve(kShaderVertex, 16);
    m_Ring->Reserve(kShaderFragment, 600000); // larger than a buffer: nothing
    m_Ring->FinishLayout();
    EXPECT_EQ(m_Ring->StageBlock(kShaderVertex).size, 16u);
    EXPECT_EQ(m_Ring->StageBlock(kShaderFragment).size, 0u);
    EXPECT_EQ(m_Ring->BlockSize(), 64);

    const UniformBlockMetal block = m_Ring->StageBlock(kShaderVertex);
    // The whole block may be filled because its size was rounded up to 64. No byte of a converted
    // 1 equals 0xEE, so a write is sure to show.
    std::memset(block.data, 0xEE, 64);
    const float ones[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    struct Case
    {
        int type, offset, count;
        bool written;
    };
    // Types 0 and 1 take 4 bytes per value, type 3 takes 2 and type 2 takes 1. Two values of type
    // 3 at 12 end at 16 and are written; at 14 they would end at 18 and are refused. Two of type 0
    // at 12 are refused as a whole, though the first would fit.
    const Case cases[] = {
        {0, 12, 1, true}, {0, 12, 2, false}, {0, 0, 16, false}, {0, -4, 1, false},
        {3, 12, 2, true}, {3, 14, 2, false}, {2, 15, 1, true},  {1, 16, 1, false},
    };
    for (const Case& c : cases)
    {
        // Refilled for each case so that bytes from an earlier accepted write are not counted
        // again.
        std::memset(block.data, 0xEE, 64);
        WriteMetalUniform(block, c.type, c.offset, ones, c.count);
        size_t changed = 0;
        for (size_t i = 0; i < 64; ++i)
            changed += block.data[i] != 0xEE;
        EXPECT_EQ(changed > 0, c.written) << c.type << " at " << c.offset << " x" << c.count;
        // Bytes 16 to 63 are valid memory, so a write there would not crash; only the marker
        // reveals it.
        for (size_t i = 16; i < 64; ++i)
            ASSERT_EQ(block.data[i], 0xEE) << "past the reservation, case at " << c.offset;
    }
}

// The ring has four slots used in turn, so frame 5 returns to the slot of frame 1 and frame 6 to
// that of frame 2. A buffer may be reused only once the GPU has finished the frame that wrote it.
TEST_F(MetalRingTest, ASlotWhoseFrameIsInFlightGetsAFreshBuffer)
{
    Mtl::Buffer* buffers[4] = {};
    for (int frame = 1; frame <= 4; ++frame)
    {
        m_Ring->BeginFrame(frame);
        buffers[frame - 1] = m_Ring->CurrentBuffer();
    }
    // The log was cleared after construction, so the four buffers were made as the frames began to
    // use them.
    EXPECT_EQ(Mtl::CountCalls("newBufferWithLength:524288"), 4);
    EXPECT_EQ(std::string(buffers[2]->label), "ConstBuffer_3");

    // With no frame completed, writing into frame 1's buffer could change uniforms the GPU has yet
    // to read, so the slot gets a new one.
    m_Ring->SetCompletedFrame(0);
    m_Ring->BeginFrame(5);
    EXPECT_EQ(Mtl::CountCalls("newBufferWithLength:524288"), 5) << "frame 1 still in flight";
    // Completing frame 5 covers the earlier frames too, which frees the slot of frame 2.
    m_Ring->SetCompletedFrame(5);
    m_Ring->BeginFrame(6);
    EXPECT_EQ(m_Ring->CurrentBuffer(), buffers[1]) << "frame 2 completed: its buffer is reused";
    EXPECT_EQ(Mtl::CountCalls("newBufferWithLength:524288"), 5);
}

// The same slot rule, with the completed frame number coming from the shell's command buffers
// instead of being set by hand.
TEST_F(MetalDrawTest, FramesHeldInFlightByTheShellGetFreshUniformBuffers)
{
    // SetUp began frame 1; frames 1 to 4 use the four ring buffers.
    for (int frame = 2; frame <= 4; ++frame)
    {
        m_Shell->EndFrame();
        m_Shell->BeginFrame();
    }
    Mtl::ClearCallLog();
    // Ends frame 4 and begins frame 5, which meets the slot of frame 1 while that frame is
    // committed but not completed.
    m_Shell->EndFrame();
    m_Shell->BeginFrame();
    EXPECT_EQ(Mtl::CountCalls("newBufferWithLength:524288"), 1) << "frame 1 has not completed";
    // Completes frames 1 to 4; frame 5 is still open and has not been committed.
    Mtl::CompleteCommittedBuffers();
    Mtl::Buffer* reused = nullptr;
    for (int frame = 6; frame <= 7; ++frame)
    {
        m_Shell->EndFrame();
        // Completion has to come between the end of one frame and the start of the next, because
        // the next frame decides about reuse when it begins.
        Mtl::CompleteCommittedBuffers();
        m_Shell->BeginFrame();
        reused = Device().GetConstantBufferRing().CurrentBuffer();
    }
    EXPECT_EQ(Mtl::CountCalls("newBufferWithLength:524288"), 1) << "completed frames give their buffers back";
    EXPECT_NE(reused, nullptr);
}

// Follows values from SetShadersThreadable and SetWorldMatrix through PrepareDrawMetal into the
// blocks the encoder has bound.
TEST_F(MetalDrawTest, ProgramValuesAndBuiltInMatricesReachTheBoundBlocks)
{
    // Only the first float belongs to the parameter. The 9s are there to show up in the block if
    // more than 4 bytes were copied.
    const float offset[4] = {0.25f, 9.0f, 9.0f, 9.0f};
    const float color[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    BindPrograms(nullptr, reinterpret_cast<const uint8_t*>(offset), reinterpret_cast<const uint8_t*>(color));
    Matrix4x4f world = Matrix4x4f::Identity();
    world.Get(0, 3) = 2.0f;
    // Set after the programs are bound: the matrix is taken when the draw is prepared, so a later
    // change still reaches the block.
    Device().SetWorldMatrix(world);
    ASSERT_TRUE(Device().PrepareDrawMetal(Device().GetImmediateVertexDescriptorMetal(0, 1), ChannelBindings()));

    // The matrix fills bytes 0 to 63 and the float starts at 64, which leaves 12 further bytes to
    // inspect.
    const std::vector<uint8_t> vertex = BoundUniforms(kShaderVertex, 80);
    ASSERT_EQ(vertex.size(), 80u);
    // No view matrix is set in this test, so the expected product leaves it out.
    const Matrix4x4f mvp = Device().GetDeviceProjectionMatrix() * world;
    EXPECT_EQ(std::memcmp(vertex.data(), mvp.GetPtr(), 64), 0) << "projection x view x world, column-major";
    float written[4] = {};
    std::memcpy(written, vertex.data() + 64, 16);
    EXPECT_EQ(written[0], 0.25f);
    EXPECT_EQ(written[1], 0.0f) << "a float parameter writes 4 bytes although 16 are consumed";
    EXPECT_EQ(BoundUniforms(kShaderFragment, 16), Bytes(reinterpret_cast<const uint8_t*>(color), 16));
}

// The GPU reads uniforms when the command buffer runs, not when the draw is encoded. Each draw
// therefore needs its own block, and an unchanged one is copied forward so that its values stay
// complete.
TEST_F(MetalDrawTest, TwoUnchangedDrawsUseDifferentBlocksWithEqualContents)
{
    const float offset[4] = {3.0f, 0, 0, 0};
    const float color[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    BindPrograms(nullptr, reinterpret_cast<const uint8_t*>(offset), reinterpret_cast<const uint8_t*>(color));
    const VertexDescriptorEntryMetal* entry = Device().GetImmediateVertexDescriptorMetal(0, 1);
    ASSERT_TRUE(Device().PrepareDrawMetal(entry, ChannelBindings()));
    const size_t firstOffset = BoundUniformOffset(kShaderVertex);
    // Read before the second draw is prepared, since that replaces the encoder's bindings.
    const std::vector<uint8_t> first = BoundUniforms(kShaderVertex, 80);
    const std::vector<uint8_t> firstFragment = BoundUniforms(kShaderFragment, 16);
    ASSERT_TRUE(Device().PrepareDrawMetal(entry, ChannelBindings()));
    EXPECT_NE(BoundUniformOffset(kShaderVertex), firstOffset);
    EXPECT_EQ(BoundUniforms(kShaderVertex, 80), first);
    EXPECT_EQ(BoundUniforms(kShaderFragment, 16), firstFragment);
}

// With nothing to reserve, both stages have empty blocks at the same position, yet the draw is
// still prepared and index 0 is bound for both.
TEST_F(MetalDrawTest, AListWithoutConstantBuffersReservesNothingAndIsStillBound)
{
    GpuProgramParameters empty;
    empty.Finalize();
    // The arrays are indexed by shader type: slot 0 stays null, the vertex program is in 1 and the
    // fragment program in 2.
    GpuProgram* programs[kShaderTypeCount] = {nullptr, m_Vertex.get(), m_Fragment.get()};
    const GpuProgramParameters* lists[kShaderTypeCount] = {nullptr, &empty, &empty};
    Device().SetShadersThreadable(nullptr, programs, lists, nullptr);
    EXPECT_EQ(Device().GetConstantBufferRing().BlockSize(), 0);
    ASSERT_TRUE(Device().PrepareDrawMetal(Device().GetImmediateVertexDescriptorMetal(0, 1), ChannelBindings()));
    EXPECT_EQ(BoundUniformOffset(kShaderVertex), BoundUniformOffset(kShaderFragment));
}

// The matrix needs 64 bytes and its block has 16. Written in full it would run over the fragment
// values, which start right behind, so the write has to be refused.
TEST_F(MetalDrawTest, AMatrixPlacedPastItsBlockDoesNotOverwriteTheNextStage)
{
    // Shader data that places the MVP matrix in a 16-byte block.
    GpuProgramParameters shortVertex;
    const int buffer = shortVertex.AddConstantBuffer("xlatMtlShaderUniform", 16, 0);
    shortVertex.AddMatrixParam(0, kShaderParamFloat, "glstate_matrix_mvp", 4, 4, buffer, nullptr);
    shortVertex.Finalize();
    const float color[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    GpuProgram* programs[kShaderTypeCount] = {nullptr, m_Vertex.get(), m_Fragment.get()};
    const GpuProgramParameters* lists[kShaderTypeCount] = {nullptr, &shortVertex, &m_FragmentParams};
    // The vertex list holds only the built-in matrix, which takes nothing from the value stream,
    // so its values may be null.
    const uint8_t* values[kShaderTypeCount] = {nullptr, nullptr, reinterpret_cast<const uint8_t*>(color)};
    Device().SetShadersThreadable(nullptr, programs, lists, values);
    ASSERT_TRUE(Device().PrepareDrawMetal(Device().GetImmediateVertexDescriptorMetal(0, 1), ChannelBindings()));
    // The stages share one ring block: the fragment part begins where the 16 vertex bytes end.
    EXPECT_EQ(BoundUniformOffset(kShaderFragment), BoundUniformOffset(kShaderVertex) + 16);
    EXPECT_EQ(BoundUniforms(kShaderFragment, 16), Bytes(reinterpret_cast<const uint8_t*>(color), 16));
}

// Vertex buffer 0 holds the uniforms, stream n goes to n + 1, 5 feeds channels the mesh lacks and
// 6 holds the fog values. In the fragment stage the fog values are at 1. The fog patches name the
// same indices in the shader source.
TEST_F(MetalDrawTest, BufferIndexPlan)
{
    ChannelBindings bindings;
    // Targets 13, 14 and 15 come out as attributes 0, 1 and 2 of the vertex descriptor.
    bindings.Bind(kShaderChannelVertex, 13);
    bindings.Bind(kShaderChannelNormal, 14);
    bindings.Bind(kShaderChannelColor, 15); // absent from the buffer
    BindPrograms(&bindings, nullptr, nullptr);
    GfxFogParams fog;
    fog.mode = kFogLinear;
    fog.end = 10.0f;
    Device().EnableFog(fog);

    VBO* vbo = Device().CreateVBO();
    VertexBufferData data;
    // Two streams lie one after the other: 36 bytes of positions for three vertices, then 36 bytes
    // of normals, so stream 1 starts at byte 36.
    std::vector<uint8_t> bytes(3 * 12 + 3 * 12, 0);
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelNormal] = ChannelInfo{1, 0, kChannelFormatFloat, 3};
    data.streams[0] = StreamInfo{1u << kShaderChannelVertex, 0, 0, 12, 0};
    data.streams[1] = StreamInfo{1u << kShaderChannelNormal, 36, 0, 12, 0};
    data.buffer = bytes.data();
    data.bufferSize = uint32_t(bytes.size());
    data.vertexCount = 3;
    vbo->SetVertexData(data);
    const uint16_t indices[3] = {0, 1, 2};
    vbo->SetIndexData(IndexBufferData{indices, 3, 1});
    vbo->Draw(bindings, 0, 3, kPrimitiveTriangles, 0, 3);

    Mtl::RenderCommandEncoder* encoder = Encoder();
    ASSERT_NE(encoder, nullptr);
    MetalVBO* metal = static_cast<MetalVBO*>(vbo);
    EXPECT_EQ(encoder->GetVertexBufferBinding(0).buffer.get(), Device().GetConstantBufferRing().CurrentBuffer());
    EXPECT_EQ(encoder->GetVertexBufferBinding(1).buffer.get(), metal->GetVertexBuffer(0, 0));
    EXPECT_EQ(encoder->GetVertexBufferBinding(2).buffer.get(), metal->GetVertexBuffer(0, 1));
    EXPECT_EQ(encoder->GetVertexBufferBinding(5).buffer.get(), Device().GetDefaultAttributeBuffer());
    EXPECT_EQ(encoder->GetVertexBufferBinding(6).buffer.get(), Device().GetFogBuffer());
    EXPECT_EQ(encoder->GetFragmentBufferBinding(1).buffer.get(), Device().GetFogBuffer());
    // Both stages read one fog allocation: the vertex float4 takes 16 bytes and the fragment
    // colour follows it.
    EXPECT_EQ(encoder->GetFragmentBufferBinding(1).offset, encoder->GetVertexBufferBinding(6).offset + 16);
    // In Metal's numbering primitive 3 is the triangle and index type 0 is 16 bits.
    EXPECT_EQ(Mtl::CountCalls("drawIndexedPrimitives: 3 indexCount: 3 indexType: 0"), 1);

    // The colour target reads (1, 1, 1, 1) from buffer 5 with a constant step.
    const Mtl::VertexDescriptor* d = encoder->GetPipelineState()->vertexDescriptor.get();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->attributes[2]);
    EXPECT_EQ(d->attributes[2]->bufferIndex, 5);
    // Metal's format 31 is float4. Step function 0 is constant, so every vertex reads the same 16
    // bytes and the buffer needs no entry per vertex.
    EXPECT_EQ(d->attributes[2]->format, 31);
    ASSERT_TRUE(d->layouts[5]);
    EXPECT_EQ(d->layouts[5]->stride, 16);
    EXPECT_EQ(d->layouts[5]->stepFunction, 0);
    const float* ones = static_cast<const float*>(Device().GetDefaultAttributeBuffer()->Contents());
    EXPECT_EQ(ones[0] + ones[1] + ones[2] + ones[3], 4.0f);
    EXPECT_EQ(d->attributes[1]->bufferIndex, 2) << "normal from stream 1";
    EXPECT_EQ(d->layouts[2]->stride, 12);
    EXPECT_EQ(Device().GetFrameStats().draw.drawCalls, 1);
    // The buffers must be gone before TearDown counts the live fake objects.
    Device().DeleteVBO(vbo);
}

// Descriptors are cached by bindings, channel layout and strides, so asking again returns the same
// pointer.
TEST_F(MetalDrawTest, EqualLayoutsShareOneDescriptorAndFormatsFollowTheTable)
{
    ChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, 13);
    bindings.Bind(kShaderChannelColor, 14);
    bindings.Bind(kShaderChannelTexCoord0, 15);
    bindings.Bind(kShaderChannelTangent, 16);
    ChannelInfo channels[kShaderChannelCount] = {};
    // Four halves take bytes 0 to 7, the colour 8 to 11, the two bytes 12 and 13, and the last
    // half starts at 16. Each channel begins on a multiple of 4 in a vertex of 20 bytes.
    channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat16, 4};
    channels[kShaderChannelColor] = {0, 8, kChannelFormatColor, 4};
    channels[kShaderChannelTexCoord0] = {0, 12, kChannelFormatByte, 2};
    channels[kShaderChannelTangent] = {0, 16, kChannelFormatFloat16, 1};
    const uint32_t strides[4] = {20, 0, 0, 0};
    const VertexDescriptorEntryMetal* entry = Device().GetVertexDescriptorMetal(bindings, channels, strides);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, Device().GetVertexDescriptorMetal(bindings, channels, strides));
    // Equal bindings over other padding bytes find the same entry.
    alignas(ChannelBindings) uint8_t storage[sizeof(ChannelBindings)];
    // Padding that the constructor leaves alone stays 0xAB, so a lookup over the raw bytes of the
    // bindings could miss the entry.
    std::memset(storage, 0xAB, sizeof(storage));
    ChannelBindings* dirty = new (storage) ChannelBindings();
    const int pairs[4][2] = {{kShaderChannelVertex, 13}, {kShaderChannelColor, 14}, {kShaderChannelTexCoord0, 15},
                             {kShaderChannelTangent, 16}};
    for (const auto& pair : pairs)
        dirty->Bind(pair[0], pair[1]);
    EXPECT_EQ(Device().GetVertexDescriptorMetal(*dirty, channels, strides), entry);
    const Mtl::VertexDescriptor& d = *entry->descriptor.get();
    // Metal's 27 is half4, 9 is normalised uchar4 and 1 is uchar2. The single half maps to 0, the
    // invalid format.
    const int formats[4] = {27, 9, 1, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.attributes[i]->format, formats[i]) << i;
    EXPECT_EQ(d.attributes[1]->offset, 8);
    // All four bound channels exist in the layout, so nothing is read from the default attribute
    // buffer.
    EXPECT_FALSE(entry->usesDefaultAttributes);
}

// PrepareDrawMetal returns false before it sets a pipeline state, so a caller has to check the
// result and skip its draw.
TEST_F(MetalDrawTest, AMissingVertexDescriptorDrawsNothing)
{
    BindPrograms(nullptr, nullptr, nullptr);
    EXPECT_FALSE(Device().PrepareDrawMetal(nullptr, ChannelBindings()));
    EXPECT_EQ(Mtl::CountCalls("setRenderPipelineState"), 0);
}

// A combiner that generates coordinates from the normal makes the immediate path feed the normal
// into the texture coordinate attribute.
TEST_F(MetalDrawTest, TexGenFromTheNormalReadsOffset12OfTheImmediateVertex)
{
    Shadewright::TextureStage stage;
    TextureCombinersHandle combiners = Device().CreateTextureCombiners(1, &stage, nullptr, false, false);
    TextureBindingRecord binding;
    binding.flags = uint16_t(kTexDim2D | (1 << TextureBindingRecord::kTexGenShift) | TextureBindingRecord::kIdentityMatrix);
    const Vector4f colour(1, 1, 1, 1);
    Device().SetTextureCombinersThreadable(combiners, &binding, &colour);
    EXPECT_TRUE(Device().IsNormalRequiredForTexGen(0));
    EXPECT_FALSE(Device().IsPositionRequiredForTexGen(0));

    Device().ImmediateBegin(kPrimitiveTriangles);
    // Only positions are given; the test looks at the layout the draw uses, not at the normal's
    // value.
    for (int i = 0; i < 3; ++i)
        Device().ImmediateVertex(float(i), 0, 0);
    // The draw is issued here, so the encoder and its pipeline state can be inspected only
    // afterwards.
    Device().ImmediateEnd();
    ASSERT_NE(Encoder(), nullptr);
    ASSERT_NE(Encoder()->GetPipelineState(), nullptr);
    const Mtl::VertexDescriptor* d = Encoder()->GetPipelineState()->vertexDescriptor.get();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->attributes[0]->offset, 0) << "position";
    ASSERT_TRUE(d->attributes[1]);
    EXPECT_EQ(d->attributes[1]->offset, 12) << "texture coordinates from the normal";
    // Format 30 is float3: all three components of the normal are passed on.
    EXPECT_EQ(d->attributes[1]->format, 30);
    // The stride is that of the whole immediate vertex, although just two attributes are read from
    // it.
    EXPECT_EQ(d->layouts[1]->stride, 76);
    EXPECT_EQ(Mtl::CountCalls("drawPrimitives: 3 vertexStart: 0 vertexCount: 3"), 1);
    Device().DeleteTextureCombiners(combiners);
}
} // namespace
