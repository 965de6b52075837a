/*
 * Brings up, resets and tears down the OpenGL ES 2.0 device. The registered factory makes the
 * shell's context current, fills the capability record and then constructs the device, which needs
 * both done first. Construction makes the device's state record the active one, invalidates it,
 * creates the back buffer surfaces and then publishes the display-surface functions; destruction
 * withdraws these first and gives up the active record last. InvalidateState is the shared reset:
 * it overwrites the cached values, puts depth testing into a known GL state and restores the
 * built-in shader values to defaults. It issues GL calls, so the context must be current whenever
 * it runs.
 */
#include "GfxDeviceGLES20.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"
#include "Runtime/GraphicsDevice/GLES/DynamicGLES2VBO.h"
#include "Runtime/GraphicsDevice/GLES/FixedFunctionCachesGLES20.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES20.h"
#include "Runtime/GraphicsDevice/GLES/ImmediateGeometryGLES20.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES20.h"
#include "Runtime/GraphicsDevice/GLES/VertexAttributesGLES20.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/DisplaySurfaceBackend.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>

namespace
{
// Taking the array by reference keeps its length in the type, so an array of another size does not
// compile.
void Fill(float (&values)[4], float value)
{
    std::fill(std::begin(values), std::end(values), value);
}

// What the shell's display-surface entries reach while this device lives.
const DisplaySurfaceBackend kDisplayBackend = {
    [](RenderSurfaceHandle existing, unsigned texture, unsigned renderbuffer, int width, int height, bool rgba8,
       int samples, bool shellOwned) {
        // The shell holds opaque handles while the surface module works on records, so each entry
        // unwraps its arguments and wraps the result again.
        return RenderSurfaceHandle(CreateDisplayColorSurfaceGLES20(SurfaceRecordGLES20(existing), texture, renderbuffer, width,
                                                                   height, rgba8, samples, shellOwned));
    },
    [](RenderSurfaceHandle existing, unsigned texture, unsigned renderbuffer, int width, int height, bool depth24,
       int samples, bool shellOwned) {
        return RenderSurfaceHandle(CreateDisplayDepthSurfaceGLES20(SurfaceRecordGLES20(existing), texture, renderbuffer, width,
                                                                   height, depth24, samples, shellOwned));
    },
    [](RenderSurfaceHandle surface) { DestroyDisplaySurfaceGLES20(SurfaceRecordGLES20(surface)); },
    [](RenderSurfaceHandle surface) { DestroyDisplaySurfaceGLES20(SurfaceRecordGLES20(surface)); },
    [](RenderSurfaceHandle colour, RenderSurfaceHandle depth, unsigned framebuffer) {
        SetDisplayFramebufferGLES20(SurfaceRecordGLES20(colour), SurfaceRecordGLES20(depth), framebuffer);
    },
    [](RenderSurfaceHandle colour, RenderSurfaceHandle depth) {
        MakeDisplaySurfacesCurrentGLES20(SurfaceRecordGLES20(colour), SurfaceRecordGLES20(depth));
    },
};
} // namespace

// The two flags act as an exclusive or: equal values give clockwise front faces, different ones
// counter-clockwise. With both at 0, as after a reset, the result is GL_CW. The call is sent
// without a comparison, so it also serves when the state of GL is unknown.
void ApplyFrontFaceGLES20(const DeviceStateGLES20& state)
{
    Gl().glFrontFace(state.backface == state.userBackface ? GL_CW : GL_CCW);
}

// Many fields get values that no real setting uses, so the next comparison fails and the setting
// is sent again. Fields given ordinary values need care: the two backface flags are zeroed and
// then sent to GL at the end, so that cache and context agree.
void ResetGLStateCacheGLES20(DeviceStateGLES20& state)
{
    state.currentProgram = DeviceStateGLES::kUnknownProgram;
    state.program = nullptr;
    state.programParameters = nullptr;
    state.programValues.clear();
    std::fill(std::begin(state.lightTypes), std::end(state.lightTypes), 1);
    state.enabledLightCount = 0;
    state.alphaReference = -1.0f;
    state.colorMaterial = 0xFF;
    state.lighting = 0;
    state.specular = 0;
    state.hasVertexColor = 1;
    state.alphaFunction = 0xFF;
    // Neither 0 nor 1, so the next request to switch blending on or off differs from the cache and
    // reaches GL.
    state.blendEnabled = -1;
    std::fill(std::begin(state.blendFactors), std::end(state.blendFactors), -1);
    state.blendEquations[0] = state.blendEquations[1] = -1;
    state.cullMode = -1;
    state.backface = 0;
    state.userBackface = 0;
    state.normalization = -1;
    state.scissorEnabled = -1;
    Fill(state.materialDiffuse, -1.0f);
    Fill(state.materialAmbient, -1.0f);
    Fill(state.materialSpecular, -1.0f);
    Fill(state.materialEmissive, -1.0f);
    // The offset may legitimately be negative, so -1 would not do as a marker here; -1000 lies far
    // from ordinary offsets.
    state.polygonOffset[0] = state.polygonOffset[1] = -1000.0f;
    state.colorMask = -1;
    Fill(state.currentColor, -1.0f);
    state.activeTextureUnit = -1;
    state.stencilReference = -1;
    std::fill(std::begin(state.viewport), std::end(state.viewport), 0);
    std::fill(std::begin(state.scissor), std::end(state.scissor), 0);
    state.activeUnitCount = 0;
    for (TextureUnitStateGLES& unit : state.textureUnits)
        InitTextureUnitStateGLES(unit);
    // Must follow the zeroing of both backface flags, since it derives the winding from them.
    ApplyFrontFaceGLES20(state);
    DisableAllVertexAttribsGLES20();
}

// The order matters: the state record is completed and made active before the reset calls work on
// it, and the surfaces exist before the shell can reach them.
GfxDeviceGLES20::GfxDeviceGLES20()
    : m_State(std::make_unique<DeviceStateGLES20>()), m_Immediate(std::make_unique<ImmediateGeometryGLES20>())
{
    m_State->constantBuffers = &m_State->ownConstantBuffers;
    SetActiveDeviceStateGLES(m_State.get());
    ConsolePrintf("Creating OpenGLES2.0 graphics device\n");
    ResetBaseState();
    AttachSharedStateGLES(*m_State);
    InvalidateState();
    m_Renderer = kGfxRendererGLES20;
    m_IsThreadable = true;
    m_GLConventions = true;
    m_RendersToFlippedTargets = true; // render textures share the textures' bottom-up rows
    m_SecondConventionFlag = false;
    m_State->currentBlend = nullptr;
    m_State->currentStencil = nullptr;
    m_State->currentRaster = nullptr;
    // Zero means that no framebuffer has been made; the destructor skips such entries.
    m_State->resolveFramebuffers[0] = m_State->resolveFramebuffers[1] = 0;
    RenderSurfaceGLES20* colour = nullptr;
    RenderSurfaceGLES20* depth = nullptr;
    // Both pointers are filled in by the call and then kept as the device's back buffer handles.
    InitRenderSurfacesGLES20(this, colour, depth);
    m_BackBufferColor = RenderSurfaceHandle(colour);
    m_BackBufferDepth = RenderSurfaceHandle(depth);
    // Comes last, so that a display-surface call from the shell finds the surface module already
    // initialised.
    RegisterDisplaySurfaceBackend(2, &kDisplayBackend);
}

// Deletes GL objects, so the context must still be current on this thread.
GfxDeviceGLES20::~GfxDeviceGLES20()
{
    // A different backend registered for this API in the meantime is left in place.
    if (GetDisplaySurfaceBackend(2) == &kDisplayBackend)
        RegisterDisplaySurfaceBackend(2, nullptr);
    // Released by hand because members are destroyed after this body, when the state record is no
    // longer the active one.
    m_DynamicVBO.reset();
    ShutdownRenderSurfacesGLES20();
    GlesFunctions& gl = Gl();
    // Zero unless a quad batch has been drawn, as ImmediateEnd makes the buffer on demand.
    if (m_Immediate->quadIndexBuffer)
        gl.glDeleteBuffers(1, &m_Immediate->quadIndexBuffer);
    // The context is still alive here, hence true; the context loss path passes false because its
    // GL names are already gone.
    ClearFixedFunctionCachesGLES20(true);
    for (uint32_t& framebuffer : m_State->resolveFramebuffers)
    {
        if (framebuffer)
            gl.glDeleteFramebuffers(1, &framebuffer);
        framebuffer = 0;
    }
    m_State->ownConstantBuffers.Clear();
    if (GetActiveDeviceStateGLES() == m_State.get())
        SetActiveDeviceStateGLES(nullptr);
}

void GfxDeviceGLES20::ReadBackBufferDepthFormat()
{
    // Starts at 0 so that a query which writes nothing reads as no depth buffer.
    GLint bits = 0;
    Gl().glGetIntegerv(GL_DEPTH_BITS, &bits);
    m_BackBufferDepthFormat = bits == 0 ? 0 : bits == 16 ? 1 : 2;
}

// Besides forgetting cached values it resets the built-in fixed-function parameters, so callers
// must set material, fog and colour values again afterwards.
void GfxDeviceGLES20::InvalidateState()
{
    DeviceStateGLES20& state = *m_State;
    state.fog.mode = -1;
    Fill(state.fog.color, -1.0f);
    state.fog.start = state.fog.end = state.fog.density = -1.0f;
    ResetGLStateCacheGLES20(state);
    // Marks every matrix as changed, so that the next draw preparation sends them even if their
    // values stayed the same.
    state.matrixDirty = kAllMatricesDirtyGLES20;
    BindPendingTargetsGLES20();

    GfxDepthDesc depth;
    depth.depthWrite = false;
    depth.depthFunc = kFuncDisabled;
    // The cached depth state must describe what the three GL calls below put in place: no test and
    // no writes. If they differed, a later request for the cached state would be skipped wrongly.
    state.currentDepth = static_cast<const DepthStateGLES20*>(CreateDepthState(depth));
    GlesFunctions& gl = Gl();
    gl.glDepthFunc(GL_NEVER);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDepthMask(GL_FALSE);

    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    const Vector4f one(1, 1, 1, 1);
    const Vector4f zero(0, 0, 0, 0);
    // Both ends are included, which relies on the material parameters being consecutive in the
    // enumeration.
    for (int i = kShaderVecFFMatEmission; i <= kShaderVecFFMatShininess; ++i)
        values.SetVectorParam(BuiltinShaderVectorParam(i), one);
    values.SetVectorParam(kShaderVecFFAlphaTestRef, zero);
    values.SetVectorParam(kShaderVecFFFogColor, zero);
    values.SetVectorParam(kShaderVecFFFogParams, zero);
    values.SetVectorParam(kShaderVecFFColor, one);
    // Relies on the eight environment colours being consecutive: unit 3 is
    // kShaderVecFFTextureEnvColor0 + 3.
    for (int unit = 0; unit < 8; ++unit)
        values.SetVectorParam(BuiltinShaderVectorParam(kShaderVecFFTextureEnvColor0 + unit), zero);
}

GfxDevice* CreateGfxDeviceGLES20()
{
    // The shell's context becomes current before the caps are read from it.
    const GfxDeviceServices& services = GetGfxDeviceServices();
    // A missing hook is not a failure; the context is then taken to be current already. When the
    // hook reports failure, no GL call is made and the caller gets null.
    if (services.initGraphicsContext && !services.initGraphicsContext(2))
    {
        ErrorString("OpenGL ES 2.0: the shell has no GL context to render with");
        return nullptr;
    }
    InitCapsGLES20(g_GraphicsCaps);
    // Adjusts the record that the line above has just filled, so the two calls cannot be swapped.
    SetGraphicsCapsSwitches(g_GraphicsCaps, kGfxRendererGLES20);
    return KELTO_NEW(GfxDeviceGLES20, kMemGfxDevice)();
}

// Only stores the factory; no context or GL function is touched until the factory is called.
void RegisterGfxDeviceGLES20()
{
    RegisterGfxDeviceFactory(kGfxRendererGLES20, &CreateGfxDeviceGLES20);
}
