#pragma once
// The shader-text scanner: longest match over nine contexts, so that a word's
// meaning follows the command before it (after ZTest, Less is a comparison;
// in a Stencil block, Keep is an operation). Keywords and directives match
// without regard to case; texts keep theirs. One scanner serves one parse.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class ShaderMessageSet;

namespace Shadewright
{
// Token kinds: 0 end of input, 1..255 single characters, then these.
enum ShaderToken : int
{
    kTokEnd = 0,
    kTokIdent = 256, kTokString, kTokPropRef, kTokNumber,
    kTokCullMode, kTokBlendFactor, kTokBlendOp, kTokCmpFunc, kTokStencilOp, kTokColorMask,
    kTokChannel, kTokFogMode, kTokCombineSrc, kTokTexDim, kTokTexGenMode, kTokColorMaterialMode,
    // default keywords
    kTokShader, kTokProperties, kTokRange, kTokSubShader, kTokCategory, kTokFallback,
    kTokDependency, kTokCustomEditor, kTokTags, kTokLOD, kTokName, kTokBindChannels,
    kTokMaterial, kTokAmbient, kTokDiffuse, kTokSpecular, kTokEmission, kTokShininess,
    kTokLighting, kTokSeparateSpecular, kTokColor, kTokZWrite, kTokAlphaToMask, kTokCull,
    kTokOffset, kTokGpuProgramID, kTokOn, kTokOff, kTokBind, kTokZTest, kTokAlphaTest,
    kTokFog, kTokStencil, kTokColorMaskKw, kTokColorMaterial, kTokBlend, kTokBlendOpKw,
    kTokPass, kTokGrabPass, kTokUsePass, kTokProgram, kTokSubProgram,
    // program keywords
    kTokSetTexture, kTokFloat, kTokVector, kTokMatrix, kTokMatrixHalf, kTokKeywords,
    kTokConstBuffer, kTokBindCB, kTokSetBuffer, kTokVectorInt, kTokScalarInt, kTokVectorBool,
    kTokScalarBool, kTokVectorHalf, kTokScalarHalf, kTokVectorShort, kTokScalarShort,
    // texture context
    kTokTexConstantColor, kTokTexOne, kTokCombine, kTokQuad, kTokDouble, kTokLerp, kTokDot3,
    kTokDot3RGBA, kTokLightmapMode, kTokTexGen,
    // fog context
    kTokMode, kTokDensity,
    // stencil context
    kTokRef, kTokReadMask, kTokWriteMask, kTokComp, kTokCompFront, kTokCompBack, kTokStencilPass,
    kTokFail, kTokZFail, kTokPassFront, kTokFailFront, kTokZFailFront, kTokPassBack,
    kTokFailBack, kTokZFailBack,
};

enum class LexContext : int8_t
{
    kDefault, kTexture, kFog, kColorMaterial, kStencil, // exclusive (but default)
    kTexGen, kBinding, kComparison, kColorMask,          // inclusive
};

struct TokenValue
{
    std::string text;  // IDENT, STRING, PROPREF
    float number = 0;  // NUMBER
    int code = 0;      // the coded kinds
};

class ShaderLexer
{
public:
    // messages receives the scanner's errors and the #warning / #error texts.
    explicit ShaderLexer(ShaderMessageSet& messages) : m_Messages(messages) {}

    // Starts on a copy of text (any bytes; need not be zero-terminated):
    // line 1, default context. False (with a parse error) when no memory.
    bool Begin(const char* text, size_t length);
    // The next token kind; its value in value. After the end (or a scanner
    // error) every call returns kTokEnd.
    int Next(TokenValue& value);
    void End();

    int GetLine() const { return m_Line; }
    LexContext GetContext() const { return m_Context; }
    // Adds "Parse error: <text>" as an error at the current line.
    void ReportParseError(const char* text);

private:
    bool AtEnd() const { return m_Pos >= m_Length; }
    // Ends the scan at the end of the readable text: an embedded zero byte is
    // an error of its own; otherwise reports eofText (when given).
    void FailAtEnd(const char* eofText);
    int Match(TokenValue& value);
    bool ScanLineDirective();
    bool ScanMessageDirective(bool warning);
    bool SkipBlockComment();
    void SkipLineBreak();

    ShaderMessageSet& m_Messages;
    std::unique_ptr<char[]> m_Buffer;
    size_t m_Length = 0;     // bytes before the first zero byte
    size_t m_FullLength = 0; // bytes of the text
    size_t m_Pos = 0;
    int m_Line = 1;
    LexContext m_Context = LexContext::kDefault;
    bool m_Ended = true;
};
} // namespace Shadewright
