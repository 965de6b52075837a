/*
 * Supplies the starting values a parse works from and records which vertex source feeds each
 * channel target. A parse fills one state with SetDefaults before the grammar runs, and the shader
 * builder later reads states of this type. Both channel binders follow one rule, a slot for an
 * in-range target plus a bit in each of two masks, applied to two different record types.
 */
#include "Runtime/Shaders/Shadewright/ParsedShader.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"

namespace Shadewright
{
namespace
{
ParserValue Fixed(float v)
{
    return ParserValue{v, -1};
}

int32_t PropertyID(const char* name)
{
    FastPropertyName n;
    n.Init(name);
    return n.index;
}
} // namespace

ParserChannelTable::ParserChannelTable()
{
    e.fill(-1);
    // The mask entries share the array with the slots, so the -1 fill would otherwise read as all
    // 32 bits set.
    e[kTargetMask] = 0;
    e[kSourceMask] = 0;
}

// The range check also keeps targets 29 and 30 from overwriting the mask entries. A target outside
// 1..28 still sets its mask bit: Bind(3, 0) stores no slot but sets target bit 0 and source bit 3.
// Rebinding a target replaces its slot, while the earlier source's bit stays set.
void ParserChannelTable::Bind(int source, int target)
{
    if (target > 0 && target < kTargetCount)
        e[target] = source;
    e[kTargetMask] = int32_t(uint32_t(e[kTargetMask]) | (1u << (unsigned(target) & 31)));
    e[kSourceMask] = int32_t(uint32_t(e[kSourceMask]) | (1u << (unsigned(source) & 31)));
}

void BindParserChannel(ParserChannelAssignments& channels, int source, int target)
{
    if (target > 0 && target < ParserChannelAssignments::kTargetSlotCount)
        channels.sourceForTarget[target] = source;
    channels.targetMask |= 1u << (unsigned(target) & 31);
    channels.sourceMask |= 1u << (unsigned(source) & 31);
}

// Leaves name, channels, tags and lod alone; those start from their own initializers.
void ParserState::SetDefaults()
{
    zTest = Fixed(4);
    zWrite = Fixed(1);
    alphaTestFunc = Fixed(0);
    alphaTestRef = Fixed(0);
    shininess = Fixed(0);
    cull = Fixed(2);
    offsetFactor = offsetUnits = Fixed(0);
    lighting = 0;
    alphaToMask = Fixed(0);
    srcBlend = srcBlendAlpha = Fixed(1);
    dstBlend = dstBlendAlpha = Fixed(0);
    blendOp = blendOpAlpha = Fixed(0);
    colorMask = Fixed(15);
    for (ParserColor* c : {&color, &diffuse, &ambient, &specular, &emission})
    {
        c->c[0] = c->c[1] = c->c[2] = Fixed(0);
        c->c[3] = Fixed(1);
        c->vectorID = -1;
    }
    separateSpecular = 0;
    for (ParserStencilGroup* g : {&stencil, &stencilFront, &stencilBack})
    {
        g->pass = g->fail = g->zFail = Fixed(0);
        g->comp = Fixed(8);
    }
    stencilReadMask = stencilWriteMask = Fixed(255);
    stencilRef = Fixed(0);
    // Unlike the values above, fog refers to global properties, so a shader that sets no fog
    // follows them.
    fogStart = ParserValue{0, PropertyID("kelto_FogStart")};
    fogEnd = ParserValue{0, PropertyID("kelto_FogEnd")};
    fogDensity = ParserValue{0, PropertyID("kelto_FogDensity")};
    for (ParserValue& v : fogColor.c)
        v = Fixed(0);
    fogColor.vectorID = PropertyID("kelto_FogColor");
    fogMode = -1;
    gpuProgramID = -1;
    colorMaterial = 0;
}
} // namespace Shadewright
