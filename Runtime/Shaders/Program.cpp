/*
 * Holds the compiled variants of one shader stage and picks the one closest to the enabled
 * keywords. AddSubProgram fills two parallel arrays, sub-programs and masks; GetSubProgram looks
 * in the cache first and, on a miss, scores the variants and stores the result. Variants belong in
 * before PassState::SetProgram is called, because it reads IsUsable and GetChannelMask at that
 * moment. The program owns its variants and deletes them with itself.
 */
#include "Runtime/Shaders/Program.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/Objects/LabelledAllocator.h"
#include "Runtime/Shaders/ShaderKeywordRegistry.h"
#include "Runtime/GraphicsDevice/SubProgram.h"

#include <sparsehash/dense_hash_map>

#include <bit>
#include <climits>

namespace Shadewright
{
namespace
{
// All ones marks empty buckets; such a mask is never cached.
constexpr ShaderKeywordSet kEmptyMask = ~ShaderKeywordSet(0);

struct KeywordMaskHash
{
    size_t operator()(ShaderKeywordSet k) const
    {
        // Buckets are picked from the low bits, and multiplying or adding never carries high bits
        // down. The shift by 19 does, bringing bit 20 to bit 1, so sets that differ only in high
        // keywords can spread out.
        uint64_t h = k * 4097u + 0x7ED55D16u;
        h = h ^ (h >> 19) ^ 0xC761C23Cu;
        h = h * 33u + 0x165667B1u;
        return size_t(h);
    }
};

CachedShaderKeyword s_ShadowsDepth("SHADOWS_DEPTH");
CachedShaderKeyword s_ShadowsCube("SHADOWS_CUBE");
CachedShaderKeyword s_ShadowsScreen("SHADOWS_SCREEN");

int CurrentRenderer()
{
    // Without a device this reports the null renderer, which makes AddSubProgram keep variants it
    // cannot test.
    return IsGfxDeviceCreated() ? GetRealGfxDevice().GetRenderer() : int(kGfxRendererNull);
}
} // namespace

struct Program::VariantCache
{
    // Default construction gives 32 buckets; growth past half full and
    // shrinking below a fifth are the container's own rule.
    google::dense_hash_map<ShaderKeywordSet, SubProgram*, KeywordMaskHash, std::equal_to<ShaderKeywordSet>,
                           LabelledAllocator<std::pair<const ShaderKeywordSet, SubProgram*>, kMemSTL>>
        choices;

    VariantCache() { choices.set_empty_key(kEmptyMask); }
};

Program::Program(int expectedCount, int stage) : m_Cache(new VariantCache()), m_Stage(stage)
{
    if (expectedCount > 0)
    {
        m_SubPrograms.reserve(size_t(expectedCount));
        m_KeywordMasks.reserve(size_t(expectedCount));
    }
}

Program::~Program()
{
    for (SubProgram* subProgram : m_SubPrograms)
        delete subProgram;
    delete m_Cache;
}

void Program::AddSubProgram(SubProgram* subProgram, ShaderKeywordSet mask)
{
    if (!subProgram)
        return;
    m_HasSubPrograms = true;
    const GpuProgram* gpuProgram = subProgram->GetGpuProgram();
    if ((gpuProgram && gpuProgram->IsSupported()) || CurrentRenderer() == kGfxRendererNull)
    {
        m_SubPrograms.push_back(subProgram);
        m_KeywordMasks.push_back(mask);
        return;
    }
    // A single dropped variant makes IsUsable false for the whole program, and the caller's
    // pointer is dead after the delete.
    m_DroppedUnusable = true;
    delete subProgram;
}

bool Program::IsUsable() const
{
    return (m_HasSubPrograms || m_OptionNumber != -1) && !m_DroppedUnusable;
}

SubProgram* Program::FindBestMatch(ShaderKeywordSet active) const
{
    SubProgram* best = nullptr;
    // Starting at INT_MIN lets a negative score win, so a program with variants always yields one.
    int bestScore = INT_MIN;
    for (size_t i = 0; i < m_SubPrograms.size(); ++i)
    {
        const ShaderKeywordSet mask = m_KeywordMasks[i];
        // With active 011, mask 011 scores 2, mask 000 scores 0 and mask 111 scores 2 - 16 = -14,
        // so a variant wanting one disabled keyword loses here even to the plain one.
        const int score = std::popcount(active & mask) - 16 * std::popcount(mask & ~active);
        if (score > bestScore)
        {
            bestScore = score;
            best = m_SubPrograms[i];
        }
    }
    return best;
}

SubProgram* Program::GetSubProgram(ShaderKeywordSet active, bool& substitute)
{
    substitute = false;
    if (m_OptionNumber == -1 && m_SubPrograms.empty())
        return nullptr;
    // The all-ones set is the map's empty-bucket key and cannot be looked up, so it is scored
    // afresh on each call.
    if (active == kEmptyMask)
        return FindBestMatch(active);
    const auto found = m_Cache->choices.find(active);
    if (found != m_Cache->choices.end())
        return found->second;
    return ChooseAndCache(active);
}

// Apart from the look-up so that a warm choice stays a short function.
[[gnu::noinline]] SubProgram* Program::ChooseAndCache(ShaderKeywordSet active)
{
    SubProgram* choice = FindBestMatch(active);
    m_Cache->choices.insert(std::make_pair(active, choice));
    return choice;
}

size_t Program::GetCachedChoiceCount() const
{
    return m_Cache->choices.size();
}

uint32_t Program::GetChannelMask()
{
    const ShaderKeywordSet shadowMask = s_ShadowsDepth.GetMask() | s_ShadowsCube.GetMask() | s_ShadowsScreen.GetMask();
    // Recomputed on each call, so HasShadowVariants reflects the variants present when this last
    // ran.
    m_HasShadowVariants = false;
    uint32_t channels = 0;
    for (size_t i = 0; i < m_SubPrograms.size(); ++i)
    {
        if (m_KeywordMasks[i] & shadowMask)
            m_HasShadowVariants = true;
        channels |= m_SubPrograms[i]->GetChannelMask();
    }
    return channels;
}
} // namespace Shadewright
