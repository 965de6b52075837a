/*
 * Checks the state a VBO keeps about its streams, and the device's list of buffers that the
 * context-loss walks follow. WalkVBO adds a line to a log whenever a walk reaches it, so the log
 * gives the list's order. The null device's own buffers are followed through its recorded calls
 * instead. Linking is separate from ownership: a buffer may be destroyed before or after the
 * device, and each side must leave the other with no stale link.
 */
#include "Runtime/GraphicsDevice/Testing/RecordingNullBuffers.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The smallest VBO: records which context-loss walk reached it.
class WalkVBO : public VBO
{
public:
    // Keeps a reference to the log and the bare name pointer, so both must outlive the buffer. The
    // tests declare the log first and pass string literals.
    WalkVBO(std::vector<std::string>& log, const char* name) : m_Log(log), m_Name(name) {}
    void SetVertexData(const VertexBufferData&) override {}
    void SetIndexData(const IndexBufferData&) override {}
    void Draw(const ChannelBindings&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t) override {}
    void DrawWithIndices(const ChannelBindings&, const uint16_t*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t,
                         uint32_t) override
    {
    }
    bool MapVertexStream(MappedStream&, int stream) override
    {
        // Checked before the flag array is indexed. On success only the flag changes; the
        // MappedStream is left unfilled.
        if (!IsValidStream(stream))
            return false;
        m_StreamMapped[stream] = true;
        return true;
    }
    void UnmapVertexStream(int stream) override
    {
        if (IsValidStream(stream))
            m_StreamMapped[stream] = false;
    }
    bool VertexDataLost() const override { return false; }
    uint32_t GetGpuMemorySize() const override { return 0; }
    void RecreateGpuBuffers() override { m_Log.push_back(std::string("recreate ") + m_Name); }
    void ForgetLostBuffers() override { m_Log.push_back(std::string("forget ") + m_Name); }
    // Fills the stream table as a back end that records its layout would.
    void SetStream(int stream, uint32_t channelMask) { m_Streams[stream].channelMask = channelMask; }

private:
    std::vector<std::string>& m_Log;
    const char* m_Name;
};
} // namespace

TEST(VBO, NewBufferIsStaticUnmappedAndUnlinked)
{
    std::vector<std::string> log;
    WalkVBO vbo(log, "a");
    EXPECT_FALSE(vbo.IsLinked());
    for (int s = 0; s < 4; ++s)
    {
        EXPECT_FALSE(vbo.IsStreamMapped(s));
        EXPECT_EQ(vbo.GetStreamMode(s), kStreamModeNoAccess);
    }
    EXPECT_FALSE(vbo.GetDynamicIndices());
    EXPECT_FALSE(vbo.IndexDataLost());
    EXPECT_FALSE(vbo.ReadsMeshVertices());
    EXPECT_FALSE(vbo.ReadsMeshIndices());
    // Valid streams are 0 to 3, so 4 is the first one out of range and reads as unmapped.
    EXPECT_FALSE(vbo.IsStreamMapped(4));

    MappedStream mapped;
    ASSERT_TRUE(vbo.MapVertexStream(mapped, 1));
    EXPECT_TRUE(vbo.IsStreamMapped(1));
    EXPECT_FALSE(vbo.IsStreamMapped(0));
    vbo.UnmapVertexStream(1);
    EXPECT_FALSE(vbo.IsStreamMapped(1));

    vbo.SetStreamMode(2, kStreamModeDynamic);
    vbo.SetStreamMode(7, kStreamModeDynamic); // no such stream: ignored
    EXPECT_FALSE(vbo.IsUsingStreamMode(kStreamModeDynamic)) << "stream 2 carries no channel";
    // A mode counts as used only once its stream carries a channel, so the same query now
    // succeeds.
    vbo.SetStream(2, 1u << kShaderChannelVertex);
    EXPECT_TRUE(vbo.IsUsingStreamMode(kStreamModeDynamic));
    EXPECT_FALSE(vbo.IsUsingStreamMode(kStreamModeWritePersist));
    vbo.SetDynamicIndices(true);
    EXPECT_TRUE(vbo.GetDynamicIndices());
    vbo.SetOwnerFlag(3);
    EXPECT_EQ(vbo.GetOwnerFlag(), 3);
}

TEST(VBO, DeviceListKeepsCreationOrderAndRelinksAtTheEnd)
{
    std::vector<std::string> log;
    RecordingNullGfxDevice device;
    auto a = std::make_unique<WalkVBO>(log, "A");
    auto b = std::make_unique<WalkVBO>(log, "B");
    auto c = std::make_unique<WalkVBO>(log, "C");
    device.LinkVBO(*a);
    device.LinkVBO(*b);
    device.LinkVBO(*c);
    device.NotifyVBOsOfContextLoss();
    EXPECT_EQ(log, (std::vector<std::string>{"forget A", "forget B", "forget C"}));

    log.clear();
    device.LinkVBO(*a); // already listed: moves to the end
    device.RebuildVBOs();
    EXPECT_EQ(log, (std::vector<std::string>{"recreate B", "recreate C", "recreate A"}));
    EXPECT_EQ(device.CountCalls("GetChunk"), 0) << "the dynamic VBO only frees its buffers";

    log.clear();
    b.reset(); // destroying a listed buffer unlinks it
    // With B destroyed and C unlinked, A is the only buffer left for the next walk.
    device.UnlinkVBO(*c);
    EXPECT_FALSE(c->IsLinked());
    device.UnlinkVBO(*c); // twice is harmless
    device.NotifyVBOsOfContextLoss();
    EXPECT_EQ(log, (std::vector<std::string>{"forget A"}));

    // A buffer that was never linked is destroyed without touching a list.
    { WalkVBO lonely(log, "lonely"); }
    device.NotifyVBOsOfContextLoss();
    // The log was not cleared, so the two lines are "forget A" from this walk and the one before.
    // A line from the lonely buffer would make three.
    EXPECT_EQ(log.size(), 2u);
}

TEST(VBO, DeviceDestructionLeavesItsBuffersAlive)
{
    std::vector<std::string> log;
    auto vbo = std::make_unique<WalkVBO>(log, "A");
    {
        // The inner scope destroys the device while the buffer is still linked.
        RecordingNullGfxDevice device;
        device.LinkVBO(*vbo);
        EXPECT_TRUE(vbo->IsLinked());
    }
    EXPECT_FALSE(vbo->IsLinked());
    vbo.reset(); // and its own destruction touches nothing freed
}

TEST(VBO, NullDeviceCreatesAndDeletesListedBuffers)
{
    RecordingNullGfxDevice device;
    VBO* first = device.CreateVBO();
    VBO* second = device.CreateVBO();
    first->SetOwnerFlag(1);
    second->SetOwnerFlag(2);
    EXPECT_TRUE(first->IsLinked());
    // Drops the creation calls, so the text below holds only the walk.
    device.ClearCalls();
    device.NotifyVBOsOfContextLoss();
    EXPECT_EQ(device.GetCallsText(), "ForgetLostBuffers(vbo#1)\nForgetLostBuffers(vbo#2)");
    device.DeleteVBO(first);
    // Deleting null is accepted and leaves the list as it was.
    device.DeleteVBO(nullptr);
    device.ClearCalls();
    device.NotifyVBOsOfContextLoss();
    EXPECT_EQ(device.GetCallsText(), "ForgetLostBuffers(vbo#2)");
    device.DeleteVBO(second);
}
