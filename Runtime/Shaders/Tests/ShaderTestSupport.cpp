/*
 * Runs the shader runtime on a recording null device, with small fakes in place of textures, the
 * render-texture pool, the camera and GLSL programs. SetUp installs a table of static functions as
 * the runtime's services, and these reach the running fixture through one file-wide pointer. Tests
 * steer the fakes through the fixture's public-style fields and read back counters, recorded grabs
 * and texture users. The free helpers build passes, programs and subshaders directly, handing over
 * raw pointers whose reference the receiver must take care of.
 */
#include "Runtime/Shaders/Tests/ShaderTestSupport.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/CreateGpuProgram.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GpuProgramCreateOutput.h"
#include "Runtime/GraphicsDevice/GpuProgramGL.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Program.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/GraphicsDevice/SubProgram.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/TexEnv.h"

#include <sstream>

namespace
{
// The service entries are plain function pointers without a context argument, so they find their
// test here. It is set first in SetUp and cleared last in TearDown, which means one fixture at a
// time.
ShaderRuntimeTest* s_Test = nullptr;

class FakeGlslProgram : public GpuProgramGL
{
public:
    explicit FakeGlslProgram(const char* text)
    {
        m_SourceText = text;
        m_ProgramType = 6;
    }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

// Vectors and textures are numbered separately in order of appearance: "v:_A t:_T v:_B" puts _A at
// location 0, _B at location 1 and _T in unit 0. Words that match no form are skipped.
GpuProgram* MakeFakeGlsl(const char* text, GpuProgramCreateOutput& output)
{
    auto* program = new FakeGlslProgram(text);
    std::istringstream words(text);
    std::string word;
    int location = 0;
    int unit = 0;
    // Bound before any word is read, so even an empty text yields a program that reads the vertex
    // position.
    output.GetOrCreateChannels().Bind(kShaderChannelVertex, kVertexCompVertex);
    while (words >> word)
    {
        if (word == "unsupported")
            program->SetNotSupported();
        else if (word.rfind("v:", 0) == 0)
            output.GetOrCreateParams().AddVectorParam(location++, kShaderParamFloat, 4, word.c_str() + 2, -1,
                                                      output.GetUsedProperties());
        else if (word.rfind("t:", 0) == 0)
            output.GetOrCreateParams().AddTextureParam(unit++, -1, word.c_str() + 2, kTexDim2D,
                                                       output.GetUsedProperties());
    }
    return program;
}
} // namespace

// The service entries, forwarding to the running test.
struct ShaderTestServices
{
    static void Describe(const Texture* texture, ShaderTextureInfo& out) { out = AsFake(texture)->info; }
    // The environment is told its slot in the list, which lets RemoveUser find it later without a
    // search.
    static void AddUser(Texture* texture, Shadewright::TexEnv* env)
    {
        FakeTexture* fake = AsFake(texture);
        fake->users.push_back(env);
        env->SetTextureBackReference(texture, int(fake->users.size()) - 1);
    }
    // Removes by moving the last user into the freed slot. With users A, B, C, removing A at 0
    // leaves C, B, and C is told that its slot is now 0. An index that is out of range or belongs
    // to another environment changes nothing.
    static void RemoveUser(Texture* texture, Shadewright::TexEnv* env, int index)
    {
        FakeTexture* fake = AsFake(texture);
        if (index < 0 || size_t(index) >= fake->users.size() || fake->users[size_t(index)] != env)
            return;
        fake->users[size_t(index)] = fake->users.back();
        fake->users.pop_back();
        // When the removed user was itself the last one, index now equals the size and there is no
        // moved user to inform.
        if (size_t(index) < fake->users.size())
            fake->users[size_t(index)]->SetTextureBackReference(texture, index);
        env->SetTextureBackReference(nullptr, 0);
    }
    // The ID encodes the dimension, so a 2D default shows up in the device's records as 902.
    static TextureID DefaultTexture(int dimension) { return TextureID(uint32_t(900 + dimension)); }
    static void SetFilterMode(Texture* texture, int mode) { AsFake(texture)->filterMode = mode; }
    // Makes a new 2D texture per request, with IDs from 501 upward. An empty pool answers null and
    // leaves the counter alone.
    static Texture* TakeTemporary(int width, int height, int, int, uint32_t, int, int)
    {
        if (!s_Test->poolHasTextures)
            return nullptr;
        ++s_Test->poolTaken;
        FakeTexture& texture = s_Test->MakeTexture(uint32_t(500 + s_Test->poolTaken), 2, width, height);
        return AsTexture(texture);
    }
    // Only counts. The fixture owns the texture until TearDown, so a test can still look at it
    // after the release.
    static void ReleaseTemporary(Texture*) { ++s_Test->poolReleased; }
    // Textures are named by their order of creation, counted from 1, so a full grab into the first
    // 64 x 32 texture reads "texture#1 0 0 64 32".
    static void GrabPixels(Texture* texture, int x, int y, int width, int height)
    {
        s_Test->grabs.push_back(FormatString("texture#%d %d %d %d %d", AsFake(texture)->number, x, y, width, height));
    }
    // The camera is copied out even when the result is false, so it is the return value that says
    // whether there is one.
    static bool CurrentCamera(ShaderGrabCamera& out)
    {
        out = s_Test->camera;
        return s_Test->hasCamera;
    }
    static int SceneFogMode() { return s_Test->sceneFogMode; }
    static int ColorSpace() { return s_Test->colorSpace; }
    static Shadewright::RuntimeShader* ErrorShader() { return s_Test->errorShader; }
    static void MaterialChanged(Kelto::Material*) { ++s_Test->materialChanges; }
};

// The result is an opaque handle and no real Texture lies behind it. It may only be handed on and
// turned back with AsFake; reading it as a Texture would be undefined.
Texture* AsTexture(FakeTexture& texture)
{
    return reinterpret_cast<Texture*>(&texture);
}

FakeTexture* AsFake(const Texture* texture)
{
    return reinterpret_cast<FakeTexture*>(const_cast<Texture*>(texture));
}

int PropertyID(const char* name)
{
    return FastPropertyName(name).index;
}

ShaderRuntimeTest::ShaderRuntimeTest() = default;
ShaderRuntimeTest::~ShaderRuntimeTest() = default;

// The order matters: the test pointer and the services are in place before the runtime is
// initialised, and the device comes last.
void ShaderRuntimeTest::SetUp()
{
    s_Test = this;
    InitGraphicsCaps();
    gShaderKeywords = 0;
    m_DeviceServices = std::make_unique<ScopedGfxDeviceServices>(GetGfxDeviceServices());
    ShaderRuntimeServices services;
    services.describeTexture = &ShaderTestServices::Describe;
    services.addTexEnvUser = &ShaderTestServices::AddUser;
    services.removeTexEnvUser = &ShaderTestServices::RemoveUser;
    services.getDefaultTextureID = &ShaderTestServices::DefaultTexture;
    services.setTextureFilterMode = &ShaderTestServices::SetFilterMode;
    services.getTemporaryRenderTexture = &ShaderTestServices::TakeTemporary;
    services.releaseTemporaryRenderTexture = &ShaderTestServices::ReleaseTemporary;
    services.grabPixels = &ShaderTestServices::GrabPixels;
    services.getCurrentCamera = &ShaderTestServices::CurrentCamera;
    services.getSceneFogMode = &ShaderTestServices::SceneFogMode;
    services.getActiveColorSpace = &ShaderTestServices::ColorSpace;
    services.getErrorShader = &ShaderTestServices::ErrorShader;
    services.materialPropertiesChanged = &ShaderTestServices::MaterialChanged;
    m_Services = std::make_unique<ScopedShaderRuntimeServices>(services);
    InitializeShadewright();
    RegisterFakeGlslMaker();
    ResetDevice(kGfxRendererNull);
}

// Detaches the device before destroying it. The fake textures are freed only after the runtime and
// its services are gone, because RemoveUser reads the fake behind the pointer it is given.
void ShaderRuntimeTest::TearDown()
{
    SetGfxDevice(nullptr);
    m_Device.reset();
    CleanupShadewright();
    UnregisterFakeGlslMaker();
    m_Services.reset();
    m_DeviceServices.reset();
    m_Textures.clear();
    gShaderKeywords = 0;
    InitGraphicsCaps();
    s_Test = nullptr;
}

// The old device is detached first because the assignment destroys it, along with its recordings.
// A reference taken from Device() earlier is dangling afterwards.
void ShaderRuntimeTest::ResetDevice(int renderer)
{
    SetGfxDevice(nullptr);
    m_Device = std::make_unique<RecordingNullGfxDevice>();
    m_Device->SetRenderer(renderer);
    SetGfxDevice(m_Device.get());
}

// Sizes must not be zero, since the texel size is the reciprocal: 64 x 32 gives 0.015625 and
// 0.03125. Each texture has its own heap allocation, so the returned reference survives growth of
// the list.
FakeTexture& ShaderRuntimeTest::MakeTexture(uint32_t id, int dimension, int width, int height)
{
    auto texture = std::make_unique<FakeTexture>();
    texture->info.textureID = TextureID(id);
    texture->info.dimension = dimension;
    texture->info.dataWidth = width;
    texture->info.dataHeight = height;
    texture->info.texelWidth = 1.0f / float(width);
    texture->info.texelHeight = 1.0f / float(height);
    texture->number = int(m_Textures.size()) + 1;
    m_Textures.push_back(std::move(texture));
    return *m_Textures.back();
}

// Stores the value as a tag ID too, and replaces a value already set under the same name.
void SetTag(std::map<int, int>& tags, const char* name, const char* value)
{
    tags[GetTagID(name)] = GetTagID(value);
}

// Returns a raw pointer with one reference for the caller, to be held in a PassPtr or given to a
// subshader. The device states are made last because they are built from the values set here.
Shadewright::Pass* MakePass(const char* name, std::initializer_list<std::pair<const char*, const char*>> tags,
                            bool makeStates)
{
    using Shadewright::FloatValue;
    using Shadewright::PassState;
    auto* pass = new Shadewright::Pass(Shadewright::Pass::kKindNormal);
    pass->SetName(name);
    for (const auto& tag : tags)
        SetTag(pass->GetTags(), tag.first, tag.second);
    PassState& state = pass->GetState();
    state.blend[PassState::kSrcBlend] = FloatValue::Fixed(1);
    state.blend[PassState::kSrcBlendAlpha] = FloatValue::Fixed(1);
    state.blend[PassState::kColorWriteMask] = FloatValue::Fixed(15);
    state.depthWrite = FloatValue::Fixed(1);
    state.depthFunc = FloatValue::Fixed(4);
    state.cullMode = FloatValue::Fixed(2);
    if (makeStates)
        state.GetOrCreateDeviceStates(0, nullptr);
    return pass;
}

Shadewright::Program* MakeProgram(int stage, std::initializer_list<std::pair<const char*, ShaderKeywordSet>> variants,
                                  int optionNumber)
{
    auto* program = new Shadewright::Program(int(variants.size()), stage);
    program->SetOptionNumber(optionNumber);
    for (const auto& variant : variants)
        program->AddSubProgram(new Shadewright::SubProgram(variant.first, nullptr, nullptr), variant.second);
    return program;
}

// The program goes into the state before the caller's reference is released, and the channels
// SetProgram returns are added to the pass. The caller must not use the pointer afterwards unless
// it holds another reference.
void GiveProgram(Shadewright::Pass& pass, int stage, Shadewright::Program* program)
{
    pass.AddProgramChannels(pass.GetState().SetProgram(stage, program));
    program->Release();
}

Shadewright::SubShader* MakeSubShader(std::initializer_list<Shadewright::Pass*> passes, int lod,
                                      std::initializer_list<std::pair<const char*, const char*>> tags)
{
    auto* subShader = new Shadewright::SubShader();
    for (Shadewright::Pass* pass : passes)
        subShader->AddPass(pass);
    subShader->SetLOD(lod);
    for (const auto& tag : tags)
        SetTag(subShader->GetTags(), tag.first, tag.second);
    return subShader;
}

void RegisterFakeGlslMaker()
{
    RegisterGpuProgramFactory(kGfxRendererGLES20, &MakeFakeGlsl);
    RegisterGpuProgramFactory(kGfxRendererGLES30, &MakeFakeGlsl);
}

// The factory table is shared by the whole process, so the entries are cleared to keep the fake
// maker out of other tests.
void UnregisterFakeGlslMaker()
{
    RegisterGpuProgramFactory(kGfxRendererGLES20, nullptr);
    RegisterGpuProgramFactory(kGfxRendererGLES30, nullptr);
}
