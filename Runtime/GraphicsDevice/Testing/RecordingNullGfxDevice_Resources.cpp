// The null device's textures, surfaces and targets, frames, immediate
// geometry, readback and the threadable operations.

#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice_Local.h"

#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullBuffers.h"

#include <algorithm>

// Gives the spelling of a surface handle used in the call log. The back buffers are matched by
// handle before the number is read, because both of their records carry number 0 and would
// otherwise read "surface#0". The last case reads the record itself, so a handle has to be named
// while its record still exists.
std::string RecordingNullGfxDevice::SurfaceName(RenderSurfaceHandle surface) const
{
    if (!surface.IsValid())
        return "null";
    if (surface == m_BackBufferColor)
        return "backbuffer-color";
    if (surface == m_BackBufferDepth)
        return "backbuffer-depth";
    return "surface#" + std::to_string(static_cast<const NullSurface*>(surface.object)->number);
}

// m_Surfaces owns the two back-buffer records beside the created ones, so five records mean three
// live surfaces. The result is unsigned, so the subtraction relies on both back-buffer records
// staying in the list; DestroyRenderSurface refuses to erase them.
size_t RecordingNullGfxDevice::GetLiveSurfaceCount() const
{
    return m_Surfaces.size() - 2; // the back-buffer records
}

// --- Texture combiners and textures.

TextureCombinersHandle RecordingNullGfxDevice::CreateTextureCombiners(int count, const Shadewright::TextureStage*,
                                                                      const Shadewright::PropertySheet*,
                                                                      bool hasVertexColorOrLighting,
                                                                      bool usesAddSpecular)
{
    Record("CreateTextureCombiners", "%d, %d, %d", count, int(hasVertexColorOrLighting), int(usesAddSpecular));
    auto* combiners = new NullCombiners();
    // The counter is raised before use and DeleteTextureCombiners does not lower it, so a number
    // is not reused after a delete and 0 is left to stand for a null handle in the log.
    combiners->number = ++m_CombinerCount;
    combiners->count = count;
    return combiners;
}

void RecordingNullGfxDevice::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
    // The number is read from the record, so this line has to come before the delete. A null
    // handle is logged as combiners#0.
    Record("DeleteTextureCombiners", "combiners#%d",
           combiners ? static_cast<NullCombiners*>(combiners)->number : 0);
    // The cast gives delete the type that CreateTextureCombiners allocated. Deleting null does
    // nothing, so an empty handle needs no test here.
    delete static_cast<NullCombiners*>(combiners);
    // The handle is passed by reference, so the caller's own copy is cleared. Other copies of it
    // still point at the freed record.
    combiners = nullptr;
}

void RecordingNullGfxDevice::SetTextureCombiners(TextureCombinersHandle combiners, const Shadewright::PropertySheet*)
{
    Record("SetTextureCombiners", "combiners#%d", combiners ? static_cast<NullCombiners*>(combiners)->number : 0);
}

void RecordingNullGfxDevice::SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture,
                                        TextureDimension dim, float mipBias)
{
    Record("SetTexture", "%d, %d, %d, %u, %d, %g", int(stage), unit, samplerUnit, texture.m_ID, int(dim), mipBias);
}

void RecordingNullGfxDevice::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap,
                                              int anisoLevel, bool hasMipMap, int colorSpace)
{
    Record("SetTextureParams", "%u, %d, %d, %d, %d, %d, %d", texture.m_ID, int(dim), filter, wrap, anisoLevel,
           int(hasMipMap), colorSpace);
}

void RecordingNullGfxDevice::SetTextureTransform(int unit, TextureDimension dim, int texGenMode, bool identity,
                                                 const float matrix[16])
{
    // The matrix text is built as an argument, before Record is entered, so testing m_Recording
    // first saves formatting sixteen floats when nothing is being logged. The other methods here
    // that build strings for the log use the same guard.
    if (m_Recording)
        Record("SetTextureTransform", "%d, %d, %d, %d, %s", unit, int(dim), texGenMode, int(identity),
               FloatsCallText(matrix, 16).c_str());
}

void RecordingNullGfxDevice::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t*, int dataSize,
                                             int width, int height, int format, int mipCount, uint32_t uploadFlags,
                                             int skipMipLevels, int usageMode, int colorSpace)
{
    // The pixel pointer is left unnamed and is not read; only its size reaches the log. The same
    // holds for the sub-image, cube and 3D uploads, so a test can pass any pointer but cannot
    // check pixel contents through the log.
    Record("UploadTexture2D", "%u, %d, %d, %d, %d, %d, %d, %u, %d, %d, %d", texture.m_ID, int(dim), dataSize, width,
           height, format, mipCount, uploadFlags, skipMipLevels, usageMode, colorSpace);
}

void RecordingNullGfxDevice::UploadTextureSubData2D(TextureID texture, const uint8_t*, int dataSize, int mipLevel,
                                                    int x, int y, int width, int height, int format, int colorSpace)
{
    Record("UploadTextureSubData2D", "%u, %d, %d, %d, %d, %d, %d, %d, %d", texture.m_ID, dataSize, mipLevel, x, y,
           width, height, format, colorSpace);
}

void RecordingNullGfxDevice::UploadTextureCube(TextureID texture, const uint8_t*, int dataSize, int faceDataSize,
                                               int size, int format, int mipCount, uint32_t uploadFlags,
                                               int colorSpace)
{
    Record("UploadTextureCube", "%u, %d, %d, %d, %d, %d, %u, %d", texture.m_ID, dataSize, faceDataSize, size,
           format, mipCount, uploadFlags, colorSpace);
}

void RecordingNullGfxDevice::UploadTexture3D(TextureID texture, const uint8_t*, int dataSize, int width, int height,
                                             int depth, int format, int mipCount, uint32_t uploadFlags)
{
    Record("UploadTexture3D", "%u, %d, %d, %d, %d, %d, %d, %u", texture.m_ID, dataSize, width, height, depth, format,
           mipCount, uploadFlags);
}

void RecordingNullGfxDevice::DeleteTexture(TextureID texture)
{
    Record("DeleteTexture", "%u", texture.m_ID);
}

// --- Programs and vertex buffers.

void RecordingNullGfxDevice::DestroyGpuProgramParameters(GpuProgramParameters* parameters)
{
    // The device takes ownership of the parameters and frees them here. Null is logged as such,
    // and deleting it does nothing.
    Record("DestroyGpuProgramParameters", "%s", parameters ? "parameters" : "null");
    delete parameters;
}

// Makes a buffer that belongs to the caller until it is handed to DeleteVBO. LinkVBO here is
// undone by UnlinkVBO there, so a plain delete by the caller would skip the unlinking.
VBO* RecordingNullGfxDevice::CreateVBO()
{
    Record("CreateVBO");
    auto* vbo = new RecordingNullVBO(*this);
    LinkVBO(*vbo);
    return vbo;
}

void RecordingNullGfxDevice::DeleteVBO(VBO* vbo)
{
    Record("DeleteVBO", "%s", vbo ? "vbo" : "null");
    // A null buffer still leaves its line in the log, but has to stop here because UnlinkVBO takes
    // a reference.
    if (!vbo)
        return;
    // Unlinking needs the live object, so it comes before the delete.
    UnlinkVBO(*vbo);
    delete vbo;
}

DynamicVBO* RecordingNullGfxDevice::GetDynamicVBO()
{
    return &GetNullDynamicVBO();
}

// Creates the dynamic buffer on first use and returns that same object from then on, owned by the
// device. GetDynamicVBO hands out the same one under its base type, so a test can set it up or
// inspect it here while the batching code draws through it.
RecordingNullDynamicVBO& RecordingNullGfxDevice::GetNullDynamicVBO()
{
    if (!m_DynamicVBO)
        m_DynamicVBO = std::make_unique<RecordingNullDynamicVBO>(*this);
    return *m_DynamicVBO;
}

// --- Surfaces and targets.

RenderSurfaceHandle RecordingNullGfxDevice::AddSurface(TextureID texture, int width, int height, int samples,
                                                       uint32_t flags, bool isColor)
{
    auto surface = std::make_unique<NullSurface>();
    // Colour and depth surfaces share this counter, and destroying a surface does not lower it, so
    // a name such as surface#3 stands for one surface throughout a log.
    surface->number = ++m_SurfaceCount;
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    // A count of 0 or less is stored as 1, while the create calls log the count as it was asked
    // for: a request for 0 samples logs 0 and leaves 1 in the record.
    surface->samples = std::max(samples, 1);
    surface->flags = flags;
    surface->isColor = isColor;
    // The list owns the record and the returned handle only points at it. Holding records through
    // unique_ptr keeps their addresses fixed when the vector grows, so earlier handles stay valid.
    // The move empties the local pointer, which is why the handle is taken from back().
    m_Surfaces.push_back(std::move(surface));
    return RenderSurfaceHandle(m_Surfaces.back().get());
}

RenderSurfaceHandle RecordingNullGfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height,
                                                                     int samples, int volumeDepth,
                                                                     TextureDimension dim, int format,
                                                                     uint32_t flags)
{
    // The surface has to exist before the call is logged, because the line ends with its name, as
    // in "-> surface#3". It is created whether or not recording is on.
    RenderSurfaceHandle surface = AddSurface(texture, width, height, samples, flags, true);
    if (m_Recording)
        Record("CreateRenderColorSurface", "%u, %d, %d, %d, %d, %d, %d, %u -> %s", texture.m_ID, width, height, samples,
               volumeDepth, int(dim), format, flags, SurfaceName(surface).c_str());
    return surface;
}

RenderSurfaceHandle RecordingNullGfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height,
                                                                     int samples, TextureDimension dim,
                                                                     int depthFormat, uint32_t flags)
{
    // This differs from the colour version in the isColor flag of the record; volume depth is not
    // a parameter here.
    RenderSurfaceHandle surface = AddSurface(texture, width, height, samples, flags, false);
    if (m_Recording)
        Record("CreateRenderDepthSurface", "%u, %d, %d, %d, %d, %d, %u -> %s", texture.m_ID, width, height, samples,
               int(dim), depthFormat, flags, SurfaceName(surface).c_str());
    return surface;
}

// Destroys a created surface and repairs the active targets that used it. Slot 0 falls back to the
// colour back buffer and other slots become empty. If slots 0 and 1 both held the surface, slot 0
// is replaced first, no longer equals it, and so slot 1 is emptied.
void RecordingNullGfxDevice::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    // The name comes out of the record, so it is logged before anything is erased.
    if (m_Recording)
        Record("DestroyRenderSurface", "%s", SurfaceName(surface).c_str());
    if (!surface.IsValid() || surface.object->isBackBuffer)
    {
        // An empty or back-buffer handle is only cleared. The back-buffer record stays in
        // m_Surfaces, where the fallback below and GetLiveSurfaceCount depend on it.
        surface.Reset();
        return;
    }
    // A destroyed target falls back to the display.
    for (RenderSurfaceHandle& active : m_ActiveColor)
        if (active == surface)
            active = m_ActiveColor[0] == surface ? m_BackBufferColor : RenderSurfaceHandle();
    // The fallback has to be in place before the record is erased, or the active depth handle
    // would point at freed memory.
    if (m_ActiveDepth == surface)
        m_ActiveDepth = m_BackBufferDepth;
    const auto found = std::find_if(m_Surfaces.begin(), m_Surfaces.end(),
                                    [&](const std::unique_ptr<NullSurface>& s) { return s.get() == surface.object; });
    // Erasing the unique_ptr frees the record, so other copies of this handle must not be used
    // afterwards. A record that is not in the list is left alone.
    if (found != m_Surfaces.end())
        m_Surfaces.erase(found);
    // Cleared last, because the search above reads surface.object.
    surface.Reset();
}

void RecordingNullGfxDevice::SetRenderTargets(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                              int mipLevel, CubemapFace face)
{
    std::string names;
    // A null colour array gives an empty list, logged as []. The text covers all the colours
    // passed, even past the four slots that are kept below.
    for (int i = 0; colors && i < count; ++i)
        names += (i ? " " : "") + SurfaceName(colors[i]);
    if (m_Recording)
        Record("SetRenderTargets", "%d, [%s], %s, %d, %d", count, names.c_str(), SurfaceName(depth).c_str(), mipLevel,
               int(face));
    // Slots from count upwards are emptied, so no target from an earlier call stays active: a call
    // with one colour fills slot 0 and clears slots 1 to 3.
    for (int i = 0; i < 4; ++i)
        m_ActiveColor[i] = colors && i < count ? colors[i] : RenderSurfaceHandle();
    m_ActiveDepth = depth;
}

void RecordingNullGfxDevice::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (m_Recording)
        Record("ResolveColorSurface", "%s, %s", SurfaceName(source).c_str(), SurfaceName(destination).c_str());
}

void RecordingNullGfxDevice::DiscardContents(RenderSurfaceHandle& surface)
{
    if (m_Recording)
        Record("DiscardContents", "%s", SurfaceName(surface).c_str());
    // The flag is set on the shared record, not on the handle, so other handles to the same
    // surface see it too. An empty handle has no record and is only logged.
    if (surface.IsValid())
        surface.object->discardPending = true;
}

RenderSurfaceHandle RecordingNullGfxDevice::GetActiveRenderColorSurface(int index) const
{
    // An index outside 0 to 3 gives an empty handle instead of reading past the four slots.
    return index >= 0 && index < 4 ? m_ActiveColor[index] : RenderSurfaceHandle();
}

// --- Frames.

void RecordingNullGfxDevice::BeginFrame()
{
    Record("BeginFrame");
    // EndFrame clears this flag again. Neither call tests its old value, so a repeated BeginFrame
    // is logged once more and leaves the flag set.
    m_InsideFrame = true;
}

void RecordingNullGfxDevice::EndFrame()
{
    Record("EndFrame");
    m_InsideFrame = false;
}

void RecordingNullGfxDevice::PresentFrame()
{
    Record("PresentFrame");
}

void RecordingNullGfxDevice::FinishRendering()
{
    Record("FinishRendering");
}

void RecordingNullGfxDevice::RecreateResourcesAfterContextLoss()
{
    Record("RecreateResourcesAfterContextLoss");
}

// --- Immediate geometry.

void RecordingNullGfxDevice::ImmediateVertex(float x, float y, float z)
{
    Record("ImmediateVertex", "%g, %g, %g", x, y, z);
}

void RecordingNullGfxDevice::ImmediateNormal(float x, float y, float z)
{
    Record("ImmediateNormal", "%g, %g, %g", x, y, z);
}

void RecordingNullGfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    Record("ImmediateColor", "%g, %g, %g, %g", r, g, b, a);
}

void RecordingNullGfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    Record("ImmediateTexCoordAll", "%g, %g, %g", x, y, z);
}

void RecordingNullGfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    Record("ImmediateTexCoord", "%d, %g, %g, %g", unit, x, y, z);
}

void RecordingNullGfxDevice::ImmediateBegin(GfxPrimitiveType type)
{
    Record("ImmediateBegin", "%d", int(type));
}

void RecordingNullGfxDevice::ImmediateEnd()
{
    Record("ImmediateEnd");
}

// --- Readback and drawing.

bool RecordingNullGfxDevice::ReadbackPixels(int x, int y, int width, int height, uint8_t*)
{
    Record("ReadbackPixels", "%d, %d, %d, %d", x, y, width, height);
    // The destination buffer is not written. The result is whatever m_ReadbackResult holds, so
    // even after true the caller finds its own old bytes there. ReadbackImage answers the same way
    // and leaves the image untouched.
    return m_ReadbackResult;
}

bool RecordingNullGfxDevice::ReadbackImage(ImageReference&, int x, int y, int width, int height, int destinationX,
                                           int destinationY)
{
    Record("ReadbackImage", "%d, %d, %d, %d, %d, %d", x, y, width, height, destinationX, destinationY);
    return m_ReadbackResult;
}

void RecordingNullGfxDevice::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                                   int width, int height)
{
    if (m_Recording)
        Record("GrabIntoRenderTexture", "%s, %s, %d, %d, %d, %d", SurfaceName(color).c_str(), SurfaceName(depth).c_str(),
               x, y, width, height);
}

void RecordingNullGfxDevice::BeforeDrawCall(bool immediateMode)
{
    // Logs how many property entries are waiting and then drops them, so each draw reports those
    // gathered since the one before. The count has to be read before the clear, or the line would
    // say 0 each time.
    size_t entries = 0;
    GetPendingPropertyEntries(entries);
    Record("BeforeDrawCall", "%d, properties %zu", int(immediateMode), entries);
    ClearPendingProperties();
}

// --- Threadable operations.

void RecordingNullGfxDevice::OnThreadableDeviceCreated(bool onRenderThread)
{
    Record("OnThreadableDeviceCreated", "%d", int(onRenderThread));
}

void RecordingNullGfxDevice::SetTextureCombinersThreadable(TextureCombinersHandle combiners,
                                                           const TextureBindingRecord*, const Vector4f*)
{
    Record("SetTextureCombinersThreadable", "combiners#%d",
           combiners ? static_cast<NullCombiners*>(combiners)->number : 0);
}

void RecordingNullGfxDevice::SetShadersThreadable(const ChannelBindings* channels,
                                                  GpuProgram* const programs[kShaderTypeCount],
                                                  const GpuProgramParameters* const[kShaderTypeCount],
                                                  const uint8_t* const[kShaderTypeCount])
{
    // One character per shader stage, in stage order: 1 where a program is given, 0 where not.
    // With programs in just the first two stages the text starts with 11 and goes on in zeros; a
    // null array gives zeros throughout.
    std::string stages;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        stages += programs && programs[stage] ? '1' : '0';
    if (m_Recording)
        Record("SetShadersThreadable", "%s, %s", channels ? "channels" : "null", stages.c_str());
}

void RecordingNullGfxDevice::CreateShaderParameters(Shadewright::SubProgram* program, FogMode fogMode)
{
    Record("CreateShaderParameters", "%s, %d", program ? "program" : "null", int(fogMode));
}

void RecordingNullGfxDevice::RegisterNativeTextureThreadable(TextureID texture, NativeTextureHandle handle)
{
    Record("RegisterNativeTextureThreadable", "%u, %zu", texture.m_ID, size_t(handle));
    // Unlike the other threadable operations here, this one changes device state as well as the
    // log, by tying the native handle to the texture ID.
    SetNativeTexture(texture, handle);
}
