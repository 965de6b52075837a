#pragma once
// Shadewright::Program: every compiled variant of one stage's program in a
// pass, one SubProgram per keyword combination the shader was compiled for.
// Applying a pass picks the variant that best matches the enabled keywords
// and remembers the choice per keyword set: the first choice for a set is
// kept for the program's life, even when variants are added later.
//
// Best match for the active set A: the highest score popcount(A & M) -
// 16 x popcount(M & ~A) over the variants' masks M; the first added wins a tie.
//
// Reference counted (ThreadSharedObject; passes and recorded command lists
// hold it). Main thread only.

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/GraphicsDevice/ThreadSharedObject.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShadersFwd.h"

#include <cstdint>

namespace Shadewright
{
class Program : public ThreadSharedObject
{
public:
    // Room for expectedCount variants; stage 0..5 (kShaderVertex ...).
    Program(int expectedCount, int stage);

    // Appends subProgram (taking ownership) under its keyword mask when its GPU
    // program exists and is supported, or the renderer is 4; otherwise
    // destroys it and marks the program as having dropped one. Null is ignored.
    void AddSubProgram(SubProgram* subProgram, ShaderKeywordSet mask);
    // Had or could have variants (an option number) and dropped none.
    bool IsUsable() const;
    // The variant for the active keyword set (null when there is none);
    // substitute is always set false.
    SubProgram* GetSubProgram(ShaderKeywordSet active, bool& substitute);
    // The OR of every variant's vertex channels; also notes whether any
    // variant is compiled for a shadow keyword (HasShadowVariants).
    uint32_t GetChannelMask();
    bool HasShadowVariants() const { return m_HasShadowVariants; }

    int GetOptionNumber() const { return m_OptionNumber; }
    void SetOptionNumber(int option) { m_OptionNumber = option; }
    int GetStage() const { return m_Stage; }
    int GetSubProgramCount() const { return int(m_SubPrograms.size()); }
    SubProgram* GetSubProgramAt(int index) const { return m_SubPrograms[size_t(index)]; }
    ShaderKeywordSet GetKeywordMask(int index) const { return m_KeywordMasks[size_t(index)]; }
    // Choices made so far.
    size_t GetCachedChoiceCount() const;

protected:
    // Destroys every variant.
    ~Program() override;

private:
    struct VariantCache;
    SubProgram* FindBestMatch(ShaderKeywordSet active) const;

    DynamicArray<SubProgram*> m_SubPrograms{kMemDynamicArray};
    DynamicArray<ShaderKeywordSet> m_KeywordMasks{kMemDynamicArray};
    VariantCache* m_Cache;
    int32_t m_OptionNumber = -1;
    int32_t m_Stage;
    bool m_HasSubPrograms = false;
    bool m_DroppedUnusable = false;
    bool m_HasShadowVariants = false;
};
} // namespace Shadewright
