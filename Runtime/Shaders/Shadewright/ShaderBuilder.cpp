/*
 * Turns parsed shader records into the runtime objects used for rendering. ParseShader runs the
 * text through the parser, stops on errors, and hands the parsed tree to BuildRuntimeShader, which
 * builds the property defaults, then each subshader with its passes, then adds fallback
 * subshaders. While a pass is built, the properties it reads are gathered in two places: a set
 * with a byte total that belongs to the pass, and a name list shared by the passes built for one
 * subshader. A subshader that cannot be completed is dropped as a whole, and a shader left with
 * none yields null.
 */
#include "Runtime/Shaders/Shadewright/ShaderBuilder.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/GraphicsDevice/SortedIntSet.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/Program.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderFinder.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/GraphicsDevice/TextureStage.h"
#include "Runtime/Shaders/Shadewright/ParseShaderText.h"
#include "Runtime/Shaders/Shadewright/ShaderBuilder_Local.h"
#include "Runtime/Shaders/Shadewright/ShaderMessageSet.h"

namespace Shadewright
{
namespace
{
FloatValue Convert(const ParserValue& v)
{
    return FloatValue{v.val, v.id};
}

// A vector property takes precedence: once vectorID is set the four components are ignored.
// Otherwise each component is converted by itself, so fixed numbers and float properties can be
// mixed in one colour.
VectorValue ConvertColorValue(const ParserColor& c)
{
    if (c.vectorID != -1)
        return VectorValue::Property(c.vectorID);
    VectorValue v;
    for (int i = 0; i < 4; ++i)
        v.val[i] = Convert(c.c[i]);
    v.nameID = -1;
    return v;
}

// Mirrors ConvertColorValue: a vector property counts as one name of 16 bytes, while separate
// components count 4 bytes each. Fixed components carry the id -1, which RecordPropertyUse
// ignores, so a colour with only its alpha taken from a property records 4 bytes.
void RecordColorPropertyUse(const ParserColor& c, SortedIntSet& use, DynamicArray<int32_t>& names)
{
    if (c.vectorID != -1)
    {
        RecordPropertyUse(c.vectorID, 16, use, &names);
        return;
    }
    for (const ParserValue& v : c.c)
        RecordPropertyUse(v.id, 4, use, &names);
}

void ConvertStencilOps(PassState::StencilGroup& out, const ParserStencilGroup& in)
{
    out.comparison = Convert(in.comp);
    out.pass = Convert(in.pass);
    out.fail = Convert(in.fail);
    out.depthFail = Convert(in.zFail);
}

// Copies the state in two groups. Values up to the colours are also recorded as property uses of
// the pass; the depth, cull, blend and stencil operation values after them are converted without
// being recorded. A new state value has to go in the group that matches how it is resolved.
void ConvertPassState(PassState& out, const ParserState& in, DynamicArray<int32_t>& names, SortedIntSet& use)
{
    out.shininess = Convert(in.shininess);
    RecordPropertyUse(in.shininess.id, 4, use, &names);
    out.alphaTestRef = Convert(in.alphaTestRef);
    RecordPropertyUse(in.alphaTestRef.id, 4, use, &names);
    out.stencilRef = Convert(in.stencilRef);
    RecordPropertyUse(in.stencilRef.id, 4, use, &names);
    out.fogStart = Convert(in.fogStart);
    out.fogEnd = Convert(in.fogEnd);
    out.fogDensity = Convert(in.fogDensity);
    for (const ParserValue* v : {&in.fogStart, &in.fogEnd, &in.fogDensity})
        RecordPropertyUse(v->id, 4, use, &names);
    const std::pair<VectorValue*, const ParserColor*> colors[] = {
        {&out.constantColor, &in.color}, {&out.diffuse, &in.diffuse},   {&out.ambient, &in.ambient},
        {&out.specular, &in.specular},   {&out.emission, &in.emission}, {&out.fogColor, &in.fogColor},
    };
    for (const auto& [target, source] : colors)
    {
        *target = ConvertColorValue(*source);
        RecordColorPropertyUse(*source, use, names);
    }

    // Resolved when the device state objects are made.
    out.depthFunc = Convert(in.zTest);
    out.depthWrite = Convert(in.zWrite);
    out.cullMode = Convert(in.cull);
    out.slopeDepthBias = Convert(in.offsetFactor);
    out.depthBias = Convert(in.offsetUnits);
    out.blend[PassState::kSrcBlend] = Convert(in.srcBlend);
    out.blend[PassState::kDstBlend] = Convert(in.dstBlend);
    out.blend[PassState::kSrcBlendAlpha] = Convert(in.srcBlendAlpha);
    out.blend[PassState::kDstBlendAlpha] = Convert(in.dstBlendAlpha);
    out.blend[PassState::kBlendOp] = Convert(in.blendOp);
    out.blend[PassState::kBlendOpAlpha] = Convert(in.blendOpAlpha);
    out.blend[PassState::kColorWriteMask] = Convert(in.colorMask);
    out.blend[PassState::kAlphaTest] = Convert(in.alphaTestFunc);
    out.blend[PassState::kAlphaToMask] = Convert(in.alphaToMask);
    out.stencilReadMask = Convert(in.stencilReadMask);
    out.stencilWriteMask = Convert(in.stencilWriteMask);
    ConvertStencilOps(out.stencilBoth, in.stencil);
    ConvertStencilOps(out.stencilFront, in.stencilFront);
    ConvertStencilOps(out.stencilBack, in.stencilBack);

    out.lighting = in.lighting;
    out.separateSpecular = in.separateSpecular;
    out.colorMaterial = in.colorMaterial;
    out.fogMode = in.fogMode;

    // Must stay after the conversions above, because the device states are made from the values
    // now in out.
    out.GetOrCreateDeviceStates(0, GetGlobalPropertySheet());
}

// Slots are bound one by one, skipping targets that hold -1.
void CopyChannelBindings(ChannelBindings& out, const ParserChannelTable& in)
{
    out.Reset();
    for (int t = 1; t < ParserChannelTable::kTargetCount; ++t)
        if (in.e[t] >= 0)
            out.Bind(in.e[t], t);
    // The masks can hold more than the slots show, such as the bit of a target outside 1..28 or of
    // a source that was later replaced, so they are merged in separately instead of relying on
    // Bind.
    out.targetMask |= uint32_t(in.e[ParserChannelTable::kTargetMask]);
    out.sourceMask |= uint32_t(in.e[ParserChannelTable::kSourceMask]);
}

// Builds state, channels, tags and name first, then programs, then texture stages. All of these
// record into the pass's own use set, but only the state and the texture stages pass the
// subshader's name list along; BuildProgram gets just the set.
Pass* BuildPass(const ParserPass& parsed, ShaderMessageSet& messages, DynamicArray<int32_t>& names, int rendererKind)
{
    Pass* pass = new Pass(Pass::kKindNormal);
    SortedIntSet& use = pass->GetPropertyUse();
    ConvertPassState(pass->GetState(), parsed.state, names, use);
    CopyChannelBindings(pass->GetChannels(), parsed.state.channels);
    for (const auto& kv : parsed.state.tags)
        pass->GetTags().insert(kv);
    pass->SetName(parsed.state.name);
    for (int stage = 0; stage < ParserPass::kStageCount; ++stage)
    {
        if (!parsed.programs[stage])
            continue;
        Program* program =
            BuildProgram(*parsed.programs[stage], stage, parsed.state.gpuProgramID, messages, use, rendererKind);
        // The channels that come back from setting the program are merged into those the pass
        // already took from its parsed state.
        pass->AddProgramChannels(pass->GetState().SetProgram(stage, program));
        // BuildProgram returned a reference owned here; once the pass state has the program, this
        // function gives its own up.
        program->Release();
    }
    for (const ParserTextureStage& in : parsed.stages)
    {
        TextureStage stage;
        stage.textureName = in.textureName;
        RecordPropertyUse(in.textureName, 88, use, &names);
        stage.matrixName = in.matrixName;
        RecordPropertyUse(in.matrixName, 64, use, &names);
        stage.colorCombiner = in.colorCombiner;
        stage.alphaCombiner = in.alphaCombiner;
        // Without a constant colour in the text, the stage keeps its initial one and no property
        // is recorded for it.
        if (in.hasConstantColor)
        {
            stage.constantColor = ConvertColorValue(in.constantColor);
            stage.hasConstantColor = 1;
            RecordColorPropertyUse(in.constantColor, use, names);
        }
        pass->GetStages().push_back(stage);
    }
    return pass;
}

Pass* BuildGrabPass(const ParserGrabPass& parsed)
{
    Pass* pass = new Pass(Pass::kKindGrabPass);
    pass->SetName(parsed.name);
    for (const auto& kv : parsed.tags)
        pass->GetTags().insert(kv);
    // An unnamed grab pass gets no texture name here, so the empty string is not turned into a
    // property name.
    if (!parsed.textureName.empty())
        pass->SetGrabTextureName(FastPropertyName(parsed.textureName.c_str()).index);
    return pass;
}

// Appends the passes named by a UsePass text; false when none was found.
bool AddUsePasses(const std::string& text, SubShader& target, ShaderFinder& finder, ShaderMessageSet& messages)
{
    // Splits at the last slash, since shader names may contain slashes themselves: "A/B/NAME"
    // gives shader "A/B" and pass "NAME". Text with no slash, or with its only slash at the start,
    // has no shader part and is reported as an error.
    size_t slash = text.rfind('/');
    if (slash == std::string::npos || slash == 0)
    {
        messages.Add("UsePass: unable to separate shader/passname part in '" + text + "'", -1, false, false);
        return false;
    }
    RuntimeShader* other = finder.FindShader(text.substr(0, slash));
    // A shader without subshaders is treated like one not found, which also protects the
    // GetSubShader(0) call below.
    if (!other || other->GetSubShaderCount() == 0)
        return false;
    // Only the first subshader of the other shader is searched. The pass count is then raised by
    // the number collected, and zero matches counts as failure.
    int added = SubShader::CollectPassesByName(other->GetSubShader(0), text.substr(slash + 1), target);
    target.SetPassCount(target.GetPassCount() + added);
    return added > 0;
}

// Passes are added in the order written. A UsePass that adds nothing gives up the whole subshader:
// null is returned and the unique_ptr destroys what was built so far. On success the caller
// receives ownership.
SubShader* BuildSubShader(const ParserSubShader& parsed, ShaderFinder& finder, ShaderMessageSet& messages,
                          int rendererKind)
{
    std::unique_ptr<SubShader> sub(new SubShader());
    for (const auto& basePass : parsed.passes)
    {
        switch (basePass->kind)
        {
        case ParserBasePass::kNormal:
            sub->AddPass(BuildPass(static_cast<const ParserPass&>(*basePass), messages, sub->GetPropertyNames(),
                                   rendererKind));
            break;
        case ParserBasePass::kUsePass:
            if (!AddUsePasses(static_cast<const ParserUsePass&>(*basePass).text, *sub, finder, messages))
                return nullptr;
            break;
        case ParserBasePass::kGrabPass:
            sub->AddPass(BuildGrabPass(static_cast<const ParserGrabPass&>(*basePass)));
            break;
        default: break;
        }
    }
    sub->GetTags() = parsed.tags;
    sub->SetLOD(parsed.lod);
    return sub.release();
}

// Creates the sheet of default values, keyed by property name ID. Floats and ranges use only the
// first of the four default numbers; colours and vectors use all four, with a colour additionally
// registered as one.
PropertySheet* BuildPropertySheet(const ParserShader& parsed)
{
    PropertySheet* sheet = new PropertySheet();
    for (const ParserProperty& p : parsed.properties)
    {
        int id = FastPropertyName(p.name.c_str()).index;
        switch (p.kind)
        {
        case ParserProperty::kColor:
            sheet->AddColorProperty(id);
            sheet->SetVector(id, p.defaultValue);
            break;
        case ParserProperty::kVector: sheet->SetVector(id, p.defaultValue); break;
        case ParserProperty::kFloat:
        case ParserProperty::kRange: sheet->SetFloat(id, p.defaultValue[0]); break;
        case ParserProperty::kTexture:
        {
            TexEnv* env = new TexEnv();
            env->InitFromProperty(p.defaultTextureName.c_str(), p.textureMatrixName.c_str(), p.texGenMode,
                                  p.textureDimension);
            sheet->AddTexEnv(id, env);
            break;
        }
        default: break;
        }
    }
    return sheet;
}
} // namespace

// The size is added only when the name is new to the set, so a float read twice in one pass adds 4
// bytes, not 8, and the size given first is the one that counts.
void RecordPropertyUse(int32_t nameID, int32_t size, SortedIntSet& use, DynamicArray<int32_t>* names)
{
    if (nameID == -1 || (uint32_t(nameID) & FastPropertyName::kKindMask) != 0)
        return;
    if (use.Insert(nameID).inserted)
        use.byteCount += size;
    if (!names)
        return;
    // Searched even when the set already held the name, because the two differ in scope: a program
    // may have put the name in the set without a list, and another pass of the subshader may have
    // listed it already. Two passes using one float each count 4 bytes but share one list entry.
    for (int32_t n : *names)
        if (n == nameID)
            return;
    names->push_back(nameID);
}

// Subshaders that could not be built are left out without failing the shader. The caller owns the
// result and has to check its subshader count.
RuntimeShader* BuildRuntimeShader(const ParserShader& parsed, ShaderFinder& finder, ShaderMessageSet& messages,
                                  int rendererKind)
{
    RuntimeShader* shader = new RuntimeShader();
    // A shader naming itself as fallback gets a warning and keeps an empty fallback name; the
    // build goes on.
    if (!parsed.fallbackName.empty() && parsed.fallbackName == parsed.name)
        messages.Add("can't fallback to the same shader name '" + parsed.name + "'", 0, true, false);
    else
        shader->fallbackName = parsed.fallbackName;
    shader->customEditorName = parsed.customEditorName;
    shader->dependencies = parsed.dependencies;
    shader->SetPropertyDefaults(BuildPropertySheet(parsed));
    for (const auto& sub : parsed.subShaders)
        if (SubShader* built = BuildSubShader(*sub, finder, messages, rendererKind))
            shader->AddSubShader(built);
    // Runs after the shader's own subshaders are in place, so those come first, and a shader whose
    // own were all dropped can still gain some here.
    shader->AddFallbackSubShaders(finder);
    shader->ResolveDependenciesAndPrepare(finder);
    return shader;
}

RuntimeShader* ParseShader(const char* text, size_t length, ShaderFinder& finder,
                           std::unique_ptr<ParserShader>& parsed, ShaderMessageSet& messages, int rendererKind)
{
    messages.ClearNonRuntime();
    parsed = ParseShaderText(text, length, rendererKind, messages);
    // Text can parse and still have logged errors. In that case the result is null while parsed
    // keeps the parsed form for the caller.
    if (!parsed || messages.HasErrors())
        return nullptr;
    RuntimeShader* shader = BuildRuntimeShader(*parsed, finder, messages, rendererKind);
    // Errors added during building do not decide the outcome; only the subshader count does, and
    // it includes those taken from fallbacks.
    if (shader->GetSubShaderCount() > 0)
        return shader;
    if (!parsed->fallbackOff)
        messages.Add("No subshaders can run on this graphics card", -1, true, false);
    delete shader;
    return nullptr;
}
} // namespace Shadewright
