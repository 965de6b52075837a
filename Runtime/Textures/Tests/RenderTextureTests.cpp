/*
 * Checks render textures against a recording null device, whose call log, memory total and surface
 * count stand in for real rendering. A texture is first given its parameters; Create or the first
 * activation then makes its surfaces, and from that point the setters refuse changes. The later
 * tests cover the temporary pool, which hands out textures, takes them back and destroys those
 * left unused for too long, and the loading of a texture from built data. The graphics
 * capabilities are global, so the fixture sets them before each test body runs.
 */
#include "Runtime/Textures/Tests/TexturesTestFixture.h"

#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"
#include "Runtime/Textures/TextureServices.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"
#include "Tools/DataBuilder/InMemoryForm.h"

#include "Runtime/Serialization/PersistentManager.h"

#include "Runtime/Objects/PPtr.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Tests/FileTestFolder.h"

#include <string>

namespace
{
class RenderTextureTest : public TexturesTest
{
protected:
    void SetUp() override
    {
        TexturesTest::SetUp();
        // A small GLES-like device: 256 pixels at most, render-to-texture,
        // shadow samplers, multisampling, mip-mapped targets, cube targets.
        g_GraphicsCaps.hasRenderToTexture = true;
        // The size cases depend on this limit: a 512 pixel request is halved to 256, while 300 by
        // 200 is refused.
        g_GraphicsCaps.maxRenderTextureSize = 256;
        g_GraphicsCaps.npotRenderTextureSupport = 2;
        g_GraphicsCaps.supportsRenderTextureFormat[RenderTexture::kFormatARGB32] = true;
        g_GraphicsCaps.supportsRenderTextureFormat[RenderTexture::kFormatShadowMap] = true;
        g_GraphicsCaps.hasShadowSamplers = true;
        g_GraphicsCaps.hasMultisampledRenderTextures = true;
        g_GraphicsCaps.hasMipMappedRenderTextures = true;
        g_GraphicsCaps.hasRenderToCubemap = true;
    }

    // Makes no surfaces. What is not set here keeps its default: one sample, depth format 2,
    // dimension 2.
    RenderTexture* NewRenderTexture(int width, int height)
    {
        RenderTexture* texture = NewTextureFromCode<RenderTexture>();
        texture->SetWidth(width);
        texture->SetHeight(height);
        return texture;
    }
};

// The samples argument of the first recorded colour surface.
int FirstColorSurfaceSamples(const RecordingNullGfxDevice& device)
{
    for (const std::string& call : device.GetCalls())
    {
        // A match at position 0 means that the call starts with this name.
        if (call.rfind("CreateRenderColorSurface(", 0) != 0)
            continue;
        // "(id, width, height, samples, ..."
        size_t at = 0;
        // Each step moves past one separator. In "CreateRenderColorSurface(7, 64, 64, 4, ..." the
        // three steps end at "4", and stoi stops at the comma behind it.
        for (int comma = 0; comma < 3; ++comma)
            at = call.find(", ", at) + 2;
        return std::stoi(call.substr(at));
    }
    // No colour surface was recorded, which is what the failing cases expect as their sample
    // count.
    return -1;
}
} // namespace

TEST_F(RenderTextureTest, CreationChecksFallBackAndReportTheirReason)
{
    // In the dimension column 2 is a flat texture, 3 a volume and 4 a cube map. The last three
    // values are read after Create, which may adjust the request: the cube map asks for 4 samples
    // and gets 1, and the shadow map's depth format goes from 0 to 1.
    const struct
    {
        const char* name;
        int width, height, antiAliasing, dimension, colorFormat, depthFormat;
        bool created;
        const char* message; // error or warning, null: silent
        int createdWidth, samples, depthFormatAfter;
    } kCases[] = {
        {"non-power-of-two too large", 300, 200, 1, 2, 0, 2, false,
         "RenderTexture.Create failed: requested size is too large.", 300, -1, 2},
        {"power of two halved", 512, 512, 1, 2, 0, 2, true, nullptr, 256, 1, 2},
        {"cube map single-sampled", 64, 64, 4, 4, 0, 2, true, nullptr, 64, 1, 2},
        {"shadow map gets a 16-bit depth buffer", 64, 64, 1, 2, 3, 0, true,
         "Changing to a 16 bit depth buffer.", 64, 1, 1},
        {"multisampled", 64, 64, 4, 2, 0, 2, true, nullptr, 64, 4, 2},
        {"empty", 0, 16, 1, 2, 0, 2, false, "RenderTexture.Create failed: width & height must be larger than 0", 0,
         -1, 2},
        {"cube map not square", 64, 32, 1, 4, 0, 2, false,
         "RenderTexture.Create failed: cube maps must be power of two and width must match height", 64, -1, 2},
        {"format the device cannot render", 64, 64, 1, 2, 11, 2, false, "RenderTexture.Create failed: format unsupported.",
         64, -1, 2},
        {"volume without 3D support", 16, 16, 1, 3, 0, 2, false,
         "RenderTexture.Create failed: volume texture not supported.", 16, -1, 2},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Without this, the sample lookup would find the surface of an earlier case.
        m_Device->ClearCalls();
        RenderTexture* texture = NewTextureFromCode<RenderTexture>();
        texture->SetWidth(c.width);
        texture->SetHeight(c.height);
        texture->SetAntiAliasing(c.antiAliasing);
        texture->SetDimension(c.dimension);
        texture->SetColorFormat(c.colorFormat);
        texture->SetDepthFormat(c.depthFormat);
        ConsoleCapture console;
        EXPECT_EQ(texture->Create(), c.created);
        EXPECT_EQ(texture->IsCreated(), c.created);
        if (c.message)
        {
            EXPECT_TRUE(console.Contains(c.message)) << console.Text();
        }
        else
        {
            EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
        }
        EXPECT_EQ(texture->GetWidth(), c.createdWidth);
        EXPECT_EQ(texture->GetDepthFormat(), c.depthFormatAfter);
        EXPECT_EQ(FirstColorSurfaceSamples(*m_Device), c.samples);
        if (c.created)
        {
            // Only one texture exists at a time, so the device's total has to equal this texture's
            // own footprint.
            EXPECT_EQ(m_Device->GetRenderTextureMemory(), int64_t(texture->GetMemoryFootprint()));
        }
        DestroySingleObject(texture);
        // Holds for the failed cases too: a refused Create may leave no surface or memory behind,
        // and the next case starts from zero.
        EXPECT_EQ(m_Device->GetRenderTextureMemory(), 0);
        EXPECT_EQ(m_Device->GetLiveSurfaceCount(), 0u);
    }
}

TEST_F(RenderTextureTest, MemorySizeCountsMipsDepthAndSamples)
{
    RenderTexture* texture = NewRenderTexture(8, 8);
    texture->SetMipMap(true);
    // The total matches 4 bytes of colour and 4 of depth per pixel, 256 each for 64 pixels, plus a
    // third of the colour bytes, 85, for the mips: 256 + 256 + 85 = 597.
    EXPECT_EQ(texture->GetMemoryFootprint(), 597u);
    texture->SetAntiAliasing(2);
    EXPECT_EQ(texture->GetMemoryFootprint(), 2u * 597u);
    // A native shadow map holds only its depth bytes.
    RenderTexture* shadow = NewRenderTexture(8, 8);
    shadow->SetColorFormat(RenderTexture::kFormatShadowMap);
    shadow->SetDepthFormat(1);
    // 64 pixels with 2 bytes of depth each give 128; no colour bytes are added.
    EXPECT_EQ(shadow->GetMemoryFootprint(), 128u);
}

TEST_F(RenderTextureTest, SettersRefuseChangesOnceCreated)
{
    RenderTexture* texture = NewRenderTexture(32, 32);
    {
        ConsoleCapture console;
        // A bad sample count is refused even before creation, and the old value stays.
        texture->SetAntiAliasing(3);
        EXPECT_TRUE(console.Contains("Invalid antiAliasing value (must be 1, 2, 4 or 8)"));
        EXPECT_EQ(texture->GetAntiAliasing(), 1);
    }
    ASSERT_TRUE(texture->Create());
    // The table holds plain function pointers, which lambdas without captures convert to. The
    // first entry sets the width the texture already has: the refusal depends on being created,
    // not on the value being different.
    const struct
    {
        void (*set)(RenderTexture&);
        const char* message;
    } kCases[] = {
        {[](RenderTexture& t) { t.SetWidth(32); }, "Resizing of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetHeight(16); }, "Resizing of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetAntiAliasing(2); },
         "Setting anti-aliasing of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetDepthFormat(0); }, "Setting depth of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetColorFormat(3); },
         "Changing format of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetDimension(4); },
         "Setting dimension of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetMipMap(true); },
         "Setting mipmap mode of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetSRGBReadWrite(true); },
         "Changing srgb mode of render texture that is loaded not supported!"},
    };
    for (const auto& c : kCases)
    {
        ConsoleCapture console;
        c.set(*texture);
        EXPECT_TRUE(console.Contains(c.message)) << c.message;
    }
    // The messages alone do not prove a refusal, so the values are read back: they are still those
    // from before Create.
    EXPECT_EQ(texture->GetWidth(), 32);
    EXPECT_EQ(texture->GetHeight(), 32);
    EXPECT_EQ(texture->GetDepthFormat(), 2);
    EXPECT_EQ(texture->GetDimension(), 2);
    EXPECT_FALSE(texture->GetMipMap());
}

TEST_F(RenderTextureTest, ActivationSetsTargetsOnceAndReleasingTheActiveTextureClearsTheRecord)
{
    RenderTexture* texture = NewRenderTexture(64, 32);
    m_Device->ClearCalls();
    // The return value tells whether the target changed. The texture was not created beforehand,
    // so activation also makes its surfaces.
    EXPECT_TRUE(RenderTexture::SetActive(texture));
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), texture);
    EXPECT_EQ(CountDeviceCalls("SetViewport(0, 0, 64, 32)"), 1u);
    EXPECT_TRUE(m_Device->GetFlipProjectionY());

    m_Device->ClearCalls();
    // False here means that the texture was already active, not that activation failed. No
    // viewport call may follow.
    EXPECT_FALSE(RenderTexture::SetActive(texture));
    EXPECT_EQ(CountDeviceCalls("SetViewport"), 0u);

    {
        ConsoleCapture console;
        DestroySingleObject(texture);
        EXPECT_TRUE(console.Contains("Releasing render texture that is set to be RenderTexture.active!"));
    }
    // The record keeps its count of 1 but its entries are cleared, so no pointer to the destroyed
    // texture remains in it.
    const ActiveRenderTextureRecord& record = m_Device->GetActiveRenderTextures();
    EXPECT_EQ(record.count, 1);
    for (RenderTexture* entry : record.textures)
        EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);

    // The back buffer is never flipped.
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_FALSE(m_Device->GetFlipProjectionY());
}

TEST_F(RenderTextureTest, LeavingAMultisampledTargetResolvesItAndGrabsAreClipped)
{
    RenderTexture* texture = NewRenderTexture(64, 64);
    // Has to come before activation, which creates the surfaces and thereby locks the sample
    // count.
    texture->SetAntiAliasing(4);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    ASSERT_TRUE(texture->GetResolveSurface().IsValid());
    // Clears the log so that the count covers only what leaving the target does.
    m_Device->ClearCalls();
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(CountDeviceCalls("ResolveColorSurface"), 1u);

    RenderTexture* grabbed = NewRenderTexture(32, 16);
    // The negative x becomes 0 and the 100 by 100 size is cut to the texture's 32 by 16, while y
    // stays 2.
    grabbed->GrabPixels(-4, 2, 100, 100);
    EXPECT_EQ(CountDeviceCalls("GrabIntoRenderTexture("), 1u);
    EXPECT_NE(m_Device->GetCallsText().find(", 0, 2, 32, 16)"), std::string::npos) << "clipped to the texture";
    EXPECT_EQ(m_Device->GetGrabCount(), 1);
}

TEST_F(RenderTextureTest, ReleaseAllDropsSurfacesAndTheNextActivationMakesThemAgain)
{
    RenderTexture* a = NewRenderTexture(16, 16);
    RenderTexture* b = NewRenderTexture(32, 32);
    // One texture is merely created and the other is also active, so the release has to handle
    // both and clear the active record as well.
    ASSERT_TRUE(a->Create());
    ASSERT_TRUE(RenderTexture::SetActive(b));
    RenderTexture::ReleaseAll();
    EXPECT_FALSE(a->IsCreated());
    EXPECT_FALSE(b->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(m_Device->GetRenderTextureMemory(), 0);
    // ReleaseAll keeps the objects and their parameters, so activation can build the surfaces
    // again with no other call.
    EXPECT_TRUE(RenderTexture::SetActive(a));
    EXPECT_TRUE(a->IsCreated());
}

TEST_F(RenderTextureTest, TransferRoundTripsInFieldOrder)
{
    RenderTexture* texture = NewRenderTexture(48, 24);
    texture->SetName("rt");
    texture->SetAntiAliasing(2);
    texture->SetDepthFormat(1);
    texture->SetMipMap(true);
    const std::vector<uint8_t> first = WriteInMemoryForm(*texture);
    // Name, then width, height, anti-aliasing, depth format, colour format,
    // three flags padded to four bytes, the sampler settings.
    const uint8_t head[] = {2, 0, 0, 0, 'r', 't', 0, 0, 48, 0, 0, 0, 24, 0, 0, 0, 2, 0, 0, 0,
                            1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0};
    // The head is 32 bytes and the sampler settings take 16, 48 in all. The assertion also guards
    // the range taken from the vector next.
    ASSERT_EQ(first.size(), sizeof(head) + 16);
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.begin() + sizeof(head)),
              std::vector<uint8_t>(head, head + sizeof(head)));
    RenderTexture* copy = NewTextureFromCode<RenderTexture>();
    ASSERT_TRUE(ReadInMemoryForm(*copy, first));
    // Comparing the bytes again also covers the fields that no getter checks here.
    EXPECT_EQ(WriteInMemoryForm(*copy), first);
    EXPECT_EQ(copy->GetWidth(), 48);
    EXPECT_EQ(copy->GetAntiAliasing(), 2);
}

// --- The temporary pool.

namespace
{
class TemporaryPoolTest : public RenderTextureTest
{
protected:
    void SetUp() override
    {
        RenderTextureTest::SetUp();
        // Starts from a copy of the current table, so the services not replaced below keep
        // working.
        TextureServices services = GetTextureServices();
        // The lambdas capture nothing and cannot reach the fixture object, which is why the values
        // they report are static members.
        services.getCurrentCameraPixelSize = [](int* width, int* height) {
            if (!s_CameraPresent)
                return false;
            *width = 1024;
            *height = 768;
            return true;
        };
        services.getActiveColorSpace = [] { return s_ColorSpace; };
        m_Services = std::make_unique<ScopedTextureServices>(services);
        // Static values outlive a test, so they are reset here in case an earlier one changed
        // them.
        s_CameraPresent = true;
        s_ColorSpace = 0;
        CreateTemporaryRenderTexturePool();
    }
    void TearDown() override
    {
        // The pool goes before the services and the fixture beneath it, the reverse of the order
        // in SetUp.
        DestroyTemporaryRenderTexturePool();
        m_Services.reset();
        RenderTextureTest::TearDown();
    }

    static TemporaryRenderTexturePool& Pool() { return *GetTemporaryRenderTexturePool(); }

    static inline bool s_CameraPresent = true;
    static inline int s_ColorSpace = 0;
    std::unique_ptr<ScopedTextureServices> m_Services;
};
} // namespace

TEST_F(TemporaryPoolTest, SizesFromTheCameraAndInvalidRequests)
{
    // If either size is zero or negative, both come from the 1024 by 768 camera: a negative value
    // divides its side and any other gives the full side. So -2 by -2 gives 512 by 384, and -4 by
    // 100 gives 256 by 768. With flags 1 only the square power of two is accepted, and 3 samples
    // are refused.
    const struct
    {
        int width, height;
        uint32_t flags;
        int antiAliasing;
        int expectedWidth, expectedHeight; // 0: null
    } kCases[] = {
        {-2, -2, 0, 1, 512, 384}, {256, 0, 0, 1, 1024, 768}, {-4, 100, 0, 1, 256, 768}, {64, 64, 0, 2, 64, 64},
        {64, 64, 0, 3, 0, 0},     {64, 32, 1, 1, 0, 0},      {48, 48, 1, 1, 0, 0},      {0, 0, 1, 1, 0, 0},
        {64, 64, 1, 1, 64, 64},
    };
    for (const auto& c : kCases)
    {
        RenderTexture* texture = Pool().Get(c.width, c.height, 0, 0, c.flags, 0, c.antiAliasing);
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        if (c.expectedWidth == 0)
        {
            EXPECT_EQ(texture, nullptr);
            continue;
        }
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), c.expectedWidth);
        EXPECT_EQ(texture->GetHeight(), c.expectedHeight);
        // The pool returns a texture with parameters only; its surfaces are made on first use.
        EXPECT_FALSE(texture->IsCreated());
    }
    s_CameraPresent = false;
    // A size relative to the camera cannot be worked out without one, so the request yields null.
    EXPECT_EQ(Pool().Get(-2, -2, 0, 0, 0, 0, 1), nullptr);
}

TEST_F(TemporaryPoolTest, ReusesInTheSameFrameAndDestroysAfterSixteenCollections)
{
    RenderTexture* first = Pool().Get(128, 64, 2, 0, 0, 0, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "TempBuffer 1");
    EXPECT_EQ(first->GetHideFlags() & 4, 4);
    Pool().Release(first);
    EXPECT_EQ(Pool().Get(128, 64, 2, 0, 0, 0, 1), first);
    Pool().Release(first);
    // Only the sample count differs, and that is enough to keep the free texture from matching.
    // The name takes number 2 because the reuse above used up no number.
    RenderTexture* second = Pool().Get(128, 64, 2, 0, 0, 0, 2);
    ASSERT_NE(second, first);
    EXPECT_STREQ(second->GetName(), "TempBuffer 2");
    Pool().Release(second);

    // The ID is kept because the pointer dangles once the pool destroys the texture; looking up
    // the ID shows safely whether it still exists.
    const int32_t firstID = first->GetInstanceID();
    const int released = Pool().GetFrameCounter();
    // Makes 15 collections with a limit of 15, and the texture has to survive them all. The
    // sixteenth, after the loop, is the first to exceed the limit.
    for (int frame = released + 1; frame <= released + 15; ++frame)
    {
        Pool().GarbageCollect(15);
        ASSERT_NE(PPtr<RenderTexture>(firstID).Dereference(), nullptr) << "counter " << frame;
    }
    Pool().GarbageCollect(15);
    EXPECT_EQ(PPtr<RenderTexture>(firstID).Dereference(), nullptr);
    EXPECT_EQ(Pool().GetFreeCount(), 0u);

    RenderTexture* third = Pool().Get(16, 16, 0, 0, 0, 0, 1);
    Pool().Release(third);
    // With a limit of 0, the first collection after the release already destroys the texture.
    Pool().GarbageCollect(0);
    EXPECT_EQ(Pool().GetFreeCount(), 0u);
}

TEST_F(TemporaryPoolTest, ForeignAndNullReleasesAndTheColourSpace)
{
    RenderTexture* foreign = NewRenderTexture(16, 16);
    {
        ConsoleCapture console;
        Pool().Release(foreign);
        Pool().Release(nullptr);
        // Two releases but one message: null is ignored silently, and the foreign texture is
        // reported.
        EXPECT_EQ(console.Count("Attempting to release RenderTexture that were not gotten as a temp buffer"), 1);
    }
    RenderTexture* taken = Pool().Get(16, 16, 0, 0, 0, 0, 1);
    Pool().Release(taken);
    {
        ConsoleCapture console;
        Pool().Release(taken);
        EXPECT_TRUE(console.Contains("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    }
    // The second release was refused, so the texture is in the free list once and cannot be handed
    // out to two callers. The foreign texture was not added either.
    EXPECT_EQ(Pool().GetFreeCount(), 1u);

    // In this colour space a default request reads and writes sRGB, but an HDR request or an
    // explicitly linear one does not.
    s_ColorSpace = 1;
    RenderTexture* srgb = Pool().Get(16, 16, 0, 0, 0, 0, 1);
    EXPECT_TRUE(srgb->GetSRGBReadWrite());
    RenderTexture* hdr = Pool().Get(16, 16, 0, RenderTexture::kFormatDefaultHDR, 0, 0, 1);
    // The default HDR value is a placeholder that the pool replaces with the format the device
    // names.
    EXPECT_EQ(hdr->GetColorFormat(), m_Device->GetDefaultHDRTargetFormat());
    EXPECT_FALSE(hdr->GetSRGBReadWrite());
    EXPECT_FALSE(Pool().Get(16, 16, 0, 0, 0, TemporaryRenderTexturePool::kReadWriteLinear, 1)->GetSRGBReadWrite());
}

TEST_F(RenderTextureTest, DataBuilderRenderTexturesLoadWithTheirParametersAndNoSurfaces)
{
    FileTestFolder folder;
    {
        DataBuilder builder;
        std::string error;
        const char* description = R"({ "files": [ { "name": "sharedassets0.assets", "objects": [
            { "id": 1, "class": "RenderTexture", "fields": { "m_Name": "mirror", "m_Width": 128, "m_Height": 64,
              "m_AntiAliasing": 2, "m_DepthFormat": 1, "m_MipMap": true } } ] } ] })";
        ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(folder.Path())) << builder.GetError();
    }
    // Clears the object model before the load, so what is found afterwards comes from the written
    // file.
    DestroyAllTestObjects();
    SetBasePath(folder.Path());
    CreatePathNamePersistentManager();
    auto* mirror = PPtr<RenderTexture>(GetPersistentManager()->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 1))
                       .Dereference();
    ASSERT_NE(mirror, nullptr);
    EXPECT_STREQ(mirror->GetName(), "mirror");
    EXPECT_EQ(mirror->GetWidth(), 128);
    EXPECT_EQ(mirror->GetHeight(), 64);
    EXPECT_EQ(mirror->GetAntiAliasing(), 2);
    EXPECT_EQ(mirror->GetDepthFormat(), 1);
    EXPECT_TRUE(mirror->GetMipMap());
    // Loading restores the parameters only; the surfaces wait for Create or an activation.
    EXPECT_FALSE(mirror->IsCreated());
    DestroyAllTestObjects();
    DeletePersistentManager();
    ClearBasePath();
}
