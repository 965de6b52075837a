/*
 * Turns shader text into the token stream a parser pulls one at a time. Begin copies the text and
 * resets the state, then each call to Next runs Match, which skips blanks and comments, carries
 * out directives itself and returns one token with its payload in TokenValue. Which words count as
 * keywords depends on m_Context, and a matched word can change that context for the tokens after
 * it. The word tables are merged once into a WordAutomaton shared by all lexers, so keyword lookup
 * is a walk over the bytes. Once m_Ended is set, Next gives only kTokEnd until another Begin
 * succeeds.
 */
#include "Runtime/Shaders/Shadewright/ShadewrightLexer_Local.h"

#include "Runtime/Shaders/Shadewright/ShaderMessageSet.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <map>
#include <new>
#include <vector>

namespace Shadewright
{
namespace
{
// Marks a word that leaves the context alone. It has to stay outside the range of LexContext
// values, because Match casts any other number in Word::then straight to a LexContext.
constexpr int8_t kKeep = -1;
constexpr int8_t ToDefault = int8_t(LexContext::kDefault);
constexpr int8_t ToTexture = int8_t(LexContext::kTexture);

// One keyword: its spelling, the token it yields, the code handed out in TokenValue::code, and the
// context to enter afterwards. Spellings are matched without regard to case, so "zwrite" and
// "ZWrite" are the same word.
struct Word
{
    const char* text;
    int token;
    int value;
    int8_t then;
};

// Group 2: keywords of the default context (and of the inclusive ones).
const Word s_DefaultWords[] = {
    {"Shader", kTokShader, 0, kKeep}, {"Properties", kTokProperties, 0, kKeep},
    {"Range", kTokRange, 0, kKeep}, {"SubShader", kTokSubShader, 0, kKeep},
    {"Category", kTokCategory, 0, kKeep}, {"Fallback", kTokFallback, 0, kKeep},
    {"Dependency", kTokDependency, 0, kKeep}, {"CustomEditor", kTokCustomEditor, 0, kKeep},
    {"Tags", kTokTags, 0, kKeep}, {"LOD", kTokLOD, 0, kKeep}, {"Name", kTokName, 0, kKeep},
    {"BindChannels", kTokBindChannels, 0, kKeep}, {"Material", kTokMaterial, 0, kKeep},
    {"Ambient", kTokAmbient, 0, kKeep}, {"Diffuse", kTokDiffuse, 0, kKeep},
    {"Specular", kTokSpecular, 0, kKeep}, {"Emission", kTokEmission, 0, kKeep},
    {"Shininess", kTokShininess, 0, kKeep}, {"Lighting", kTokLighting, 0, kKeep},
    {"SeparateSpecular", kTokSeparateSpecular, 0, kKeep}, {"Color", kTokColor, 0, kKeep},
    {"ZWrite", kTokZWrite, 0, kKeep}, {"AlphaToMask", kTokAlphaToMask, 0, kKeep},
    {"Cull", kTokCull, 0, kKeep}, {"Offset", kTokOffset, 0, kKeep},
    {"GpuProgramID", kTokGpuProgramID, 0, kKeep},
    {"On", kTokOn, 0, kKeep}, {"True", kTokOn, 0, kKeep},
    {"Off", kTokOff, 0, kKeep}, {"False", kTokOff, 0, kKeep},
    {"Bind", kTokBind, 0, int8_t(LexContext::kBinding)},
    {"ZTest", kTokZTest, 0, int8_t(LexContext::kComparison)},
    {"AlphaTest", kTokAlphaTest, 0, int8_t(LexContext::kComparison)},
    {"Fog", kTokFog, 0, int8_t(LexContext::kFog)},
    {"Stencil", kTokStencil, 0, int8_t(LexContext::kStencil)},
    {"ColorMask", kTokColorMaskKw, 0, int8_t(LexContext::kColorMask)},
    {"ColorMaterial", kTokColorMaterial, 0, int8_t(LexContext::kColorMaterial)},
    {"Blend", kTokBlend, 0, ToDefault}, {"BlendOp", kTokBlendOpKw, 0, ToDefault},
    {"Pass", kTokPass, 0, ToDefault}, {"GrabPass", kTokGrabPass, 0, ToDefault},
    {"UsePass", kTokUsePass, 0, ToDefault}, {"Program", kTokProgram, 0, ToDefault},
    {"SubProgram", kTokSubProgram, 0, ToDefault},
    {"Front", kTokCullMode, 1, kKeep}, {"Back", kTokCullMode, 2, kKeep},
    {"Zero", kTokBlendFactor, 0, kKeep}, {"One", kTokBlendFactor, 1, kKeep},
    {"DstColor", kTokBlendFactor, 2, kKeep}, {"SrcColor", kTokBlendFactor, 3, kKeep},
    {"OneMinusDstColor", kTokBlendFactor, 4, kKeep}, {"SrcAlpha", kTokBlendFactor, 5, kKeep},
    {"OneMinusSrcColor", kTokBlendFactor, 6, kKeep}, {"DstAlpha", kTokBlendFactor, 7, kKeep},
    {"OneMinusDstAlpha", kTokBlendFactor, 8, kKeep},
    {"SrcAlphaSaturate", kTokBlendFactor, 9, kKeep},
    {"OneMinusSrcAlpha", kTokBlendFactor, 10, kKeep},
    // The constant-colour factors have no codes of their own.
    {"ConstantColor", kTokBlendFactor, 1, kKeep}, {"OneMinusConstantColor", kTokBlendFactor, 0, kKeep},
    {"ConstantAlpha", kTokBlendFactor, 1, kKeep}, {"OneMinusConstantAlpha", kTokBlendFactor, 0, kKeep},
    {"Add", kTokBlendOp, 0, kKeep}, {"Sub", kTokBlendOp, 1, kKeep}, {"RevSub", kTokBlendOp, 2, kKeep},
    {"Min", kTokBlendOp, 3, kKeep}, {"Max", kTokBlendOp, 4, kKeep},
    {"LogicalClear", kTokBlendOp, 5, kKeep}, {"LogicalSet", kTokBlendOp, 6, kKeep},
    {"LogicalCopy", kTokBlendOp, 7, kKeep}, {"LogicalCopyInverted", kTokBlendOp, 8, kKeep},
    {"LogicalNoop", kTokBlendOp, 9, kKeep}, {"LogicalInvert", kTokBlendOp, 10, kKeep},
    {"LogicalAnd", kTokBlendOp, 11, kKeep}, {"LogicalNand", kTokBlendOp, 12, kKeep},
    {"LogicalOr", kTokBlendOp, 13, kKeep}, {"LogicalNor", kTokBlendOp, 14, kKeep},
    {"LogicalXor", kTokBlendOp, 15, kKeep}, {"LogicalEquiv", kTokBlendOp, 16, kKeep},
    {"LogicalAndReverse", kTokBlendOp, 17, kKeep}, {"LogicalAndInverted", kTokBlendOp, 18, kKeep},
    {"LogicalOrReverse", kTokBlendOp, 19, kKeep}, {"LogicalOrInverted", kTokBlendOp, 20, kKeep},
};

// Group 3: program keywords (default and texture contexts).
const Word s_ProgramWords[] = {
    {"SetTexture", kTokSetTexture, 0, ToTexture},
    {"2D", kTokTexDim, 2, ToTexture}, {"Rect", kTokTexDim, 2, ToTexture},
    {"3D", kTokTexDim, 3, ToTexture}, {"Cube", kTokTexDim, 4, ToTexture},
    {"Any", kTokTexDim, 5, ToTexture},
    {"Float", kTokFloat, 0, kKeep}, {"Int", kTokFloat, 0, kKeep},
    {"Vector", kTokVector, 0, kKeep}, {"Matrix", kTokMatrix, 0, kKeep},
    {"MatrixHalf", kTokMatrixHalf, 0, kKeep}, {"Keywords", kTokKeywords, 0, kKeep},
    {"ConstBuffer", kTokConstBuffer, 0, kKeep}, {"BindCB", kTokBindCB, 0, kKeep},
    {"SetBuffer", kTokSetBuffer, 0, kKeep}, {"VectorInt", kTokVectorInt, 0, kKeep},
    {"ScalarInt", kTokScalarInt, 0, kKeep}, {"VectorBool", kTokVectorBool, 0, kKeep},
    {"ScalarBool", kTokScalarBool, 0, kKeep}, {"VectorHalf", kTokVectorHalf, 0, kKeep},
    {"ScalarHalf", kTokScalarHalf, 0, kKeep}, {"VectorShort", kTokVectorShort, 0, kKeep},
    {"ScalarShort", kTokScalarShort, 0, kKeep},
};

// Group 1: the words of each context.
const Word s_TextureWords[] = {
    {"Bind", kTokBind, 0, kKeep},
    {"ConstantColor", kTokTexConstantColor, 0, kKeep}, {"One", kTokTexOne, 0, kKeep},
    {"Combine", kTokCombine, 0, kKeep}, {"Quad", kTokQuad, 0, kKeep},
    {"Double", kTokDouble, 0, kKeep}, {"Lerp", kTokLerp, 0, kKeep}, {"Dot3", kTokDot3, 0, kKeep},
    {"Dot3RGBA", kTokDot3RGBA, 0, kKeep}, {"LightmapMode", kTokLightmapMode, 0, kKeep},
    {"TexGen", kTokTexGen, 0, int8_t(LexContext::kTexGen)},
    {"Previous", kTokCombineSrc, 0, kKeep}, {"Texture", kTokCombineSrc, 1, kKeep},
    {"Constant", kTokCombineSrc, 2, kKeep}, {"Primary", kTokCombineSrc, 3, kKeep},
    {"Previous Alpha", kTokCombineSrc, 4, kKeep}, {"Texture Alpha", kTokCombineSrc, 5, kKeep},
    {"Constant Alpha", kTokCombineSrc, 6, kKeep}, {"Primary Alpha", kTokCombineSrc, 7, kKeep},
    {"}", '}', 0, ToDefault},
};
// A mode word ends the TexGen setting and goes back to the texture context, not the default one,
// since the texture block around it is still open.
const Word s_TexGenWords[] = {
    {"SphereMap", kTokTexGenMode, 1, ToTexture}, {"ObjectLinear", kTokTexGenMode, 2, ToTexture},
    {"EyeLinear", kTokTexGenMode, 3, ToTexture}, {"CubeReflect", kTokTexGenMode, 4, ToTexture},
    {"CubeNormal", kTokTexGenMode, 5, ToTexture},
};
// Fog does not see the default words, so "Color" and "Range" are listed again here. "Off" differs
// on purpose: inside fog it is kTokFogMode with code 0, while in the default context it is
// kTokOff.
const Word s_FogWords[] = {
    {"Color", kTokColor, 0, kKeep}, {"Range", kTokRange, 0, kKeep},
    {"Mode", kTokMode, 0, kKeep}, {"Density", kTokDensity, 0, kKeep},
    {"Off", kTokFogMode, 0, kKeep}, {"Linear", kTokFogMode, 1, kKeep},
    {"Exp", kTokFogMode, 2, kKeep}, {"Exp2", kTokFogMode, 3, kKeep},
    {"Global", kTokFogMode, -1, kKeep},
    {"}", '}', 0, ToDefault},
};
// The comparison functions serve two contexts that differ only in what follows. In a stencil block
// the context stays, because more settings come before the brace; after ZTest or AlphaTest a
// single function completes the setting and returns to the default context.
#define KELTO_CMP_WORDS(then)                                                                   \
    {"Never", kTokCmpFunc, 1, then}, {"Less", kTokCmpFunc, 2, then},                             \
        {"Equal", kTokCmpFunc, 3, then}, {"LEqual", kTokCmpFunc, 4, then},                       \
        {"Greater", kTokCmpFunc, 5, then}, {"NotEqual", kTokCmpFunc, 6, then},                   \
        {"GEqual", kTokCmpFunc, 7, then}, {"Always", kTokCmpFunc, 8, then}
// Some spellings mean other things here than outside: "Pass" is kTokStencilPass instead of
// kTokPass, and "Zero" is stencil operation 1 instead of blend factor 0. That works because this
// context leaves out the default words.
const Word s_StencilWords[] = {
    {"Ref", kTokRef, 0, kKeep}, {"ReadMask", kTokReadMask, 0, kKeep},
    {"WriteMask", kTokWriteMask, 0, kKeep}, {"Comp", kTokComp, 0, kKeep},
    {"CompFront", kTokCompFront, 0, kKeep}, {"CompBack", kTokCompBack, 0, kKeep},
    {"Pass", kTokStencilPass, 0, kKeep}, {"Fail", kTokFail, 0, kKeep},
    {"ZFail", kTokZFail, 0, kKeep}, {"PassFront", kTokPassFront, 0, kKeep},
    {"FailFront", kTokFailFront, 0, kKeep}, {"ZFailFront", kTokZFailFront, 0, kKeep},
    {"PassBack", kTokPassBack, 0, kKeep}, {"FailBack", kTokFailBack, 0, kKeep},
    {"ZFailBack", kTokZFailBack, 0, kKeep},
    KELTO_CMP_WORDS(kKeep),
    {"Keep", kTokStencilOp, 0, kKeep}, {"Zero", kTokStencilOp, 1, kKeep},
    {"Replace", kTokStencilOp, 2, kKeep}, {"IncrSat", kTokStencilOp, 3, kKeep},
    {"DecrSat", kTokStencilOp, 4, kKeep}, {"Invert", kTokStencilOp, 5, kKeep},
    {"IncrWrap", kTokStencilOp, 6, kKeep}, {"DecrWrap", kTokStencilOp, 7, kKeep},
    {"}", '}', 0, ToDefault},
};
const Word s_ComparisonWords[] = {KELTO_CMP_WORDS(ToDefault)};
#undef KELTO_CMP_WORDS
const Word s_ColorMaterialWords[] = {
    {"Emission", kTokColorMaterialMode, 1, ToDefault},
    {"AmbientAndDiffuse", kTokColorMaterialMode, 2, ToDefault},
};
// Consulted before the default words, so after "Bind" the word "Color" is channel 2 and not
// kTokColor. "Texcoord" and "Texcoord0" have separate codes, 4 and 5, while "Color" and "Color0"
// share one. "ATTR1" is a prefix of "ATTR10"; the longest match tells them apart.
const Word s_BindingWords[] = {
    {"Vertex", kTokChannel, 1, ToDefault}, {"Color", kTokChannel, 2, ToDefault},
    {"Color0", kTokChannel, 2, ToDefault}, {"Normal", kTokChannel, 3, ToDefault},
    {"Texcoord", kTokChannel, 4, ToDefault},
    {"Texcoord0", kTokChannel, 5, ToDefault}, {"Texcoord1", kTokChannel, 6, ToDefault},
    {"Texcoord2", kTokChannel, 7, ToDefault}, {"Texcoord3", kTokChannel, 8, ToDefault},
    {"Texcoord4", kTokChannel, 9, ToDefault}, {"Texcoord5", kTokChannel, 10, ToDefault},
    {"Texcoord6", kTokChannel, 11, ToDefault}, {"Texcoord7", kTokChannel, 12, ToDefault},
    {"ATTR0", kTokChannel, 13, ToDefault}, {"ATTR1", kTokChannel, 14, ToDefault},
    {"ATTR2", kTokChannel, 15, ToDefault}, {"ATTR3", kTokChannel, 16, ToDefault},
    {"ATTR4", kTokChannel, 17, ToDefault}, {"ATTR5", kTokChannel, 18, ToDefault},
    {"ATTR6", kTokChannel, 19, ToDefault}, {"ATTR7", kTokChannel, 20, ToDefault},
    {"ATTR8", kTokChannel, 21, ToDefault}, {"ATTR9", kTokChannel, 22, ToDefault},
    {"ATTR10", kTokChannel, 23, ToDefault}, {"ATTR11", kTokChannel, 24, ToDefault},
    {"ATTR12", kTokChannel, 25, ToDefault}, {"ATTR13", kTokChannel, 26, ToDefault},
    {"ATTR14", kTokChannel, 27, ToDefault}, {"ATTR15", kTokChannel, 28, ToDefault},
};

// A view of one of the static arrays above; it owns nothing.
struct WordTable
{
    const Word* words;
    size_t count;
};
// Takes the length from the array type, so a word added to a table needs no count to be kept in
// step.
template <size_t N>
constexpr WordTable Table(const Word (&w)[N])
{
    return {w, N};
}

// The three directives are words of the tables too; their kinds are not
// tokens but tell Match which directive to run.
constexpr int kDirectiveLine = -1;
constexpr int kDirectiveWarning = -2;
constexpr int kDirectiveError = -3;
// The negative kinds rely on real tokens being zero or above, as Match recognises a directive by
// token < 0. Case folding applies here too, so "#line" works like "#LINE".
const Word s_DirectiveWords[] = {
    {"#LINE", kDirectiveLine, 0, kKeep}, {"#warning", kDirectiveWarning, 0, kKeep},
    {"#error", kDirectiveError, 0, kKeep},
};

// The default and colour mask contexts have no words of their own and get the empty table; its
// null pointer is never read because the count is 0.
WordTable ContextWords(LexContext c)
{
    switch (c)
    {
    case LexContext::kTexture: return Table(s_TextureWords);
    case LexContext::kTexGen: return Table(s_TexGenWords);
    case LexContext::kFog: return Table(s_FogWords);
    case LexContext::kStencil: return Table(s_StencilWords);
    case LexContext::kColorMaterial: return Table(s_ColorMaterialWords);
    case LexContext::kBinding: return Table(s_BindingWords);
    case LexContext::kComparison: return Table(s_ComparisonWords);
    default: return {nullptr, 0};
    }
}

// Contexts that wait for one particular word still accept the default ones, because that word may
// not come. In "ZTest [_Mode] ZWrite On" the property reference leaves the comparison context in
// place, and ZWrite must still be a keyword there. Words such as "Blend" or "Pass" then lead back
// to the default context through their ToDefault entry.
bool UsesDefaultWords(LexContext c)
{
    return c == LexContext::kDefault || c == LexContext::kTexGen || c == LexContext::kBinding ||
           c == LexContext::kComparison || c == LexContext::kColorMask;
}

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
// A digit cannot start an identifier, although IsIdentChar allows it later on. '#' is included so
// that directives are scanned like words.
bool IsIdentStart(char c)
{
    return IsLetter(c) || c == '_' || c == '#';
}
bool IsBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Must cover every LexContext value: the automaton is built by casting 0 to 8 to LexContext, and
// Accepted indexes its rows by the context without a check.
constexpr int kContextCount = 9;
constexpr int kSymbolCount = 39; // digits, letters (either case), '_', '#', ' '

// The trie's alphabet: digits, letters (either case), '_', '#' and ' '.
struct SymbolTable
{
    int8_t value[256];
    constexpr SymbolTable() : value()
    {
        // Bytes outside the alphabet keep -1, which ends any walk through the automaton at once.
        for (int c = 0; c < 256; ++c)
            value[c] = -1;
        for (int c = '0'; c <= '9'; ++c)
            value[c] = int8_t(c - '0');
        // Both cases get one symbol, for example 10 for 'a' and for 'A'. This is where matching
        // becomes case-insensitive; no text is folded at scan time.
        for (int c = 'a'; c <= 'z'; ++c)
            value[c] = value[c - 'a' + 'A'] = int8_t(10 + c - 'a');
        value[int('_')] = 36;
        value[int('#')] = 37;
        value[int(' ')] = 38;
    }
};
constexpr SymbolTable s_Symbols{};

// Every word of every context in one trie over case-folded bytes, packed as
// a double array: the child of state s on symbol y is base[s] + y when its
// check holds s. Each state names, per context, the word that wins there
// (earlier rule groups first, the first listed on a tie), so a scan walks
// the text once and backs up only to the last state that named a word.
class WordAutomaton
{
public:
    WordAutomaton();

    static int Symbol(unsigned char c) { return s_Symbols.value[c]; }
    // Returns the next state, or -1 when no word continues with c. The state passed in must not be
    // negative, so callers stop at the first -1. The bounds test is needed because base plus
    // symbol may point past the last packed slot.
    int Step(int state, unsigned char c) const
    {
        const int symbol = Symbol(c);
        if (symbol < 0)
            return -1;
        const size_t next = size_t(m_Base[size_t(state)]) + size_t(symbol);
        return next < m_Check.size() && m_Check[next] == state ? int(next) : -1;
    }
    // The word state names in context c, or null.
    const Word* Accepted(int state, LexContext c) const
    {
        const int16_t word = m_Rows[m_Row[size_t(state)]][size_t(c)];
        return word < 0 ? nullptr : m_Words[size_t(word)];
    }

private:
    std::vector<int32_t> m_Base;
    std::vector<int32_t> m_Check;
    // States with equal accept sets share a row. Most inner states name no word in any context, so
    // they need just an index into m_Rows rather than nine entries each.
    std::vector<uint16_t> m_Row; // per state: its row of accepted words
    std::vector<std::array<int16_t, kContextCount>> m_Rows;
    // Points into the static tables, which outlive the automaton. A word seen in several contexts
    // has one entry for each of them.
    std::vector<const Word*> m_Words;
};

// Builds an ordinary trie with a full child array per node, which is easy to grow, and then packs
// it into the flat arrays that Step reads. The trie is discarded at the end.
WordAutomaton::WordAutomaton()
{
    // The plain trie first.
    struct Node
    {
        std::array<int, kSymbolCount> child;
        std::array<int16_t, kContextCount> accept;
    };
    std::vector<Node> trie(1);
    trie[0].child.fill(-1);
    trie[0].accept.fill(-1);
    for (int context = 0; context < kContextCount; ++context)
    {
        const LexContext c = LexContext(context);
        // The order of the groups is the order of precedence: the context's own words, then the
        // default, program and directive words.
        std::vector<WordTable> groups = {ContextWords(c)};
        if (UsesDefaultWords(c))
            groups.push_back(Table(s_DefaultWords));
        // Elsewhere the program words are unknown. In the fog context, for example, "2D" is the
        // number 2 followed by the identifier "D".
        if (c == LexContext::kDefault || c == LexContext::kTexture)
            groups.push_back(Table(s_ProgramWords));
        // The colour-material context skips everything but its two mode words, so a directive must
        // not be found there either.
        if (c != LexContext::kColorMaterial)
            groups.push_back(Table(s_DirectiveWords));
        for (const WordTable& group : groups)
            for (size_t i = 0; i < group.count; ++i)
            {
                const Word& word = group.words[i];
                if (Symbol(static_cast<unsigned char>(word.text[0])) < 0)
                    continue; // "}": Match takes it as a character
                int node = 0;
                for (const char* t = word.text; *t; ++t)
                {
                    // Only the first byte of a word was tested above. The remaining bytes must
                    // belong to the alphabet as well, since a symbol of -1 would be used here as
                    // an array index.
                    const int symbol = Symbol(static_cast<unsigned char>(*t));
                    if (trie[size_t(node)].child[size_t(symbol)] < 0)
                    {
                        // The index is stored before the node is added, when size() is exactly the
                        // index the new node will get. Nodes are addressed by index throughout
                        // because emplace_back may move them all.
                        trie[size_t(node)].child[size_t(symbol)] = int(trie.size());
                        trie.emplace_back();
                        trie.back().child.fill(-1);
                        trie.back().accept.fill(-1);
                    }
                    node = trie[size_t(node)].child[size_t(symbol)];
                }
                int16_t& accept = trie[size_t(node)].accept[size_t(context)];
                // The first word to reach a node keeps it. In the binding context "Color" is set
                // by s_BindingWords, and the later entry from s_DefaultWords is dropped.
                if (accept < 0)
                {
                    accept = int16_t(m_Words.size());
                    m_Words.push_back(&word);
                }
            }
    }
    // Then packed, breadth first, each node's children at the first base
    // where all of them find free slots.
    std::vector<int> position(trie.size(), -1);
    // From here on a state is its slot number in the packed arrays, and position maps trie nodes
    // to slots. The root has to be slot 0, because every scan starts with state 0.
    position[0] = 0;
    // In m_Check, -1 means a free slot and other values name the parent state. The root has no
    // parent, and -2 marks its slot as taken while matching no state, so no step can lead back
    // into it.
    m_Check.assign(1, -2);
    m_Base.assign(1, 0);
    m_Row.assign(1, 0);
    std::map<std::array<int16_t, kContextCount>, uint16_t> rows;
    // A child is queued only after its slot has been assigned, so position is valid for every node
    // taken from the queue.
    std::vector<int> queue = {0};
    size_t firstFree = 1;
    for (size_t q = 0; q < queue.size(); ++q)
    {
        const int node = queue[q];
        const size_t at = size_t(position[size_t(node)]);
        // If the accept set is already known, emplace leaves the map alone and returns the old
        // entry; otherwise the size before insertion becomes the new index. The indices are
        // therefore dense from 0, which the copy into m_Rows at the end depends on.
        const auto row = rows.emplace(trie[size_t(node)].accept, uint16_t(rows.size())).first;
        m_Row[at] = row->second;
        std::vector<int> symbols;
        for (int symbol = 0; symbol < kSymbolCount; ++symbol)
            if (trie[size_t(node)].child[size_t(symbol)] >= 0)
                symbols.push_back(symbol);
        // A state without children keeps base 0. Step may then look at an occupied slot, but its
        // check names another state, so the result is still -1.
        if (symbols.empty())
            continue;
        while (firstFree < m_Check.size() && m_Check[firstFree] != -1)
            ++firstFree;
        // Tries first to put the lowest child on the first free slot: with firstFree 50 and lowest
        // symbol 10 the search starts at base 40. Smaller bases would put that child on a slot
        // already taken. If the subtraction would not leave a positive base, the search starts at
        // 1.
        size_t base = firstFree > size_t(symbols[0]) ? firstFree - size_t(symbols[0]) : 1;
        for (;; ++base)
        {
            bool fits = base > 0;
            // Slots beyond the end count as free, so the search always finds a base.
            for (int symbol : symbols)
                fits = fits && (base + size_t(symbol) >= m_Check.size() || m_Check[base + size_t(symbol)] == -1);
            if (fits)
                break;
        }
        m_Base[at] = int32_t(base);
        for (int symbol : symbols)
        {
            const size_t slot = base + size_t(symbol);
            if (slot >= m_Check.size())
            {
                // The three arrays grow together, which lets Step and Accepted index m_Base and
                // m_Row with any state that passed the test on m_Check. Slots skipped by the
                // resize stay free for later nodes.
                m_Check.resize(slot + 1, -1);
                m_Base.resize(slot + 1, 0);
                m_Row.resize(slot + 1, 0);
            }
            m_Check[slot] = int32_t(at);
            const int child = trie[size_t(node)].child[size_t(symbol)];
            position[size_t(child)] = int(slot);
            queue.push_back(child);
        }
    }
    m_Rows.resize(rows.size());
    for (const auto& [accept, index] : rows)
        m_Rows[index] = accept;
}

// Inline: its first-use check is one load, where a call per token showed.
[[gnu::always_inline]] inline const WordAutomaton& Automaton()
{
    static const WordAutomaton s_Automaton;
    return s_Automaton;
}

// Byte classes of the scanner's first step.
enum ByteClass : uint8_t
{
    kOther, kWordStart, kNumberStart, kSpace, kBreak, kSlash, kQuote, kOpenBracket, kCloseBrace,
};
// Tables indexed by byte: value selects the case in Match, and ident tells whether the byte may
// continue an identifier. Callers convert to unsigned char first, since a plain char may be
// negative for bytes from 128 up.
struct ByteClasses
{
    uint8_t value[256];
    bool ident[256];
    constexpr ByteClasses() : value(), ident()
    {
        for (int c = 0; c < 256; ++c)
        {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            const bool digit = c >= '0' && c <= '9';
            ident[c] = letter || digit || c == '_' || c == '#';
            // '-' and '.' only might begin a number. If MatchNumber finds none, Match returns them
            // as single characters.
            value[c] = letter || c == '_' || c == '#' ? kWordStart : digit || c == '-' || c == '.' ? kNumberStart : kOther;
        }
        value[int(' ')] = value[int('\t')] = kSpace;
        value[int('\r')] = value[int('\n')] = kBreak;
        value[int('/')] = kSlash;
        value[int('"')] = kQuote;
        value[int('[')] = kOpenBracket;
        value[int('}')] = kCloseBrace;
    }
};
constexpr ByteClasses s_Bytes{};

bool IsIdentChar(char c)
{
    return s_Bytes.ident[static_cast<unsigned char>(c)];
}

// The longest word of context c at p, whatever follows it (the colour-material
// context, which has no identifiers).
const Word* LongestWordAt(const char* p, size_t left, LexContext c, size_t& length)
{
    const WordAutomaton& automaton = Automaton();
    const Word* best = nullptr;
    // Stays 0 when no word is found; otherwise it is the length of the last word accepted, not of
    // the distance walked.
    length = 0;
    int state = 0;
    for (size_t i = 0; i < left; ++i)
    {
        state = automaton.Step(state, static_cast<unsigned char>(p[i]));
        if (state < 0)
            break;
        if (const Word* word = automaton.Accepted(state, c))
        {
            best = word;
            length = i + 1;
        }
    }
    return best;
}

// Returns the length including both brackets, or 0 if this is no property reference. At least one
// name byte is needed, hence the minimum of 3 as in "[a]". A line break or any other byte outside
// the allowed set rejects the whole match, and Match then returns '[' alone.
size_t MatchPropRef(const char* p, size_t left)
{
    if (left < 3 || p[0] != '[' || !IsIdentStart(p[1]))
        return 0;
    for (size_t i = 2; i < left; ++i)
    {
        char c = p[i];
        if (c == ']')
            return i + 1;
        if (!(IsIdentChar(c) || c == ' ' || c == '(' || c == ')' || c == ',' || c == '.'))
            return 0;
    }
    return 0;
}

// Returns the length of the number at p, or 0. "1." and ".5" are both accepted, as is "-.5", but
// "-" or "." without a digit is not. There is no exponent, so "1e5" gives a number of length 1,
// and "1.5.2" splits into "1.5" and ".2".
size_t MatchNumber(const char* p, size_t left)
{
    size_t i = 0;
    if (i < left && p[i] == '-')
        ++i;
    size_t digits = 0;
    while (i < left && IsDigit(p[i]))
        ++i, ++digits;
    if (digits > 0)
    {
        if (i < left && p[i] == '.')
        {
            ++i;
            while (i < left && IsDigit(p[i]))
                ++i;
        }
        return i;
    }
    if (i < left && p[i] == '.' && i + 1 < left && IsDigit(p[i + 1]))
    {
        ++i;
        while (i < left && IsDigit(p[i]))
            ++i;
        return i;
    }
    return 0;
}

// Expects text that MatchNumber accepted, as any byte but '-' and '.' is taken for a digit. For
// "-1.5", v becomes 1, then 1 + 5 * 0.1 = 1.5, and the sign is applied last. It sums in double and
// narrows to float once.
float NumberValue(const char* p, size_t n)
{
    double v = 0.0, weight = 0.1;
    bool negative = false, fraction = false;
    for (size_t i = 0; i < n; ++i)
    {
        char c = p[i];
        if (c == '-')
            negative = true;
        else if (c == '.')
            fraction = true;
        else if (fraction)
            v += (c - '0') * weight, weight *= 0.1;
        else
            v = v * 10.0 + (c - '0');
    }
    return float(negative ? -v : v);
}

// Repeated letters do no harm, as the bits are combined with or. "RGB" gives 8 + 4 + 2 = 14, "A"
// gives 1, and "0" sets no bit and gives 0.
int ColorMaskValue(const char* p, size_t n)
{
    int mask = 0;
    for (size_t i = 0; i < n; ++i)
    {
        switch (Lower(p[i]))
        {
        case 'r': mask |= 8; break;
        case 'g': mask |= 4; break;
        case 'b': mask |= 2; break;
        case 'a': mask |= 1; break;
        default: break;
        }
    }
    return mask;
}

} // namespace

bool ShaderLexer::Begin(const char* text, size_t length)
{
    m_Ended = true;
    m_Buffer.reset();
    m_Pos = 0;
    m_Line = 1;
    m_Context = LexContext::kDefault;
    // Keeps length + 2 from wrapping round to a tiny allocation.
    if (length > SIZE_MAX - 2)
    {
        ReportParseError("out of memory for the shader text");
        return false;
    }
    // Two zero bytes end the buffer; an allocation failure fails this parse
    // only.
    m_Buffer.reset(new (std::nothrow) char[length + 2]);
    if (!m_Buffer)
    {
        ReportParseError("out of memory for the shader text");
        return false;
    }
    // With length 0 the text pointer is not touched, so it may be null.
    if (length)
        std::memcpy(m_Buffer.get(), text, length);
    m_Buffer[length] = m_Buffer[length + 1] = 0;
    m_FullLength = length;
    // Scanning stops at the first zero byte, but the full length is remembered. For five bytes
    // with a zero at index 2, m_Length is 2 and m_FullLength 5, and that difference is how
    // FailAtEnd tells a stray zero from the real end.
    const void* zero = length ? std::memchr(m_Buffer.get(), 0, length) : nullptr;
    m_Length = zero ? size_t(static_cast<const char*>(zero) - m_Buffer.get()) : length;
    m_Ended = false;
    return true;
}

void ShaderLexer::End()
{
    m_Buffer.reset();
    m_Ended = true;
}

void ShaderLexer::ReportParseError(const char* text)
{
    m_Messages.Add(std::string("Parse error: ") + text, m_Line, false, false);
}

// Every run into the end of the text goes through here. A zero byte inside the text is reported in
// preference to eofText, since it is the cause of the early end. A null eofText means that ending
// at this point is normal and needs no message.
void ShaderLexer::FailAtEnd(const char* eofText)
{
    if (m_Length < m_FullLength)
        ReportParseError("zero byte in shader text");
    else if (eofText)
        ReportParseError(eofText);
    m_Ended = true;
}

// Expects m_Pos to be on a break byte. CR LF and LF CR count as one line, while two equal bytes
// such as LF LF are two, hence the comparison with c. The line number stops at INT_MAX instead of
// overflowing.
void ShaderLexer::SkipLineBreak()
{
    const char* b = m_Buffer.get();
    char c = b[m_Pos++];
    if (!AtEnd() && IsBreak(b[m_Pos]) && b[m_Pos] != c)
        ++m_Pos;
    if (m_Line < INT_MAX)
        ++m_Line;
}

// Reads the number after #LINE into m_Line. Returns false only when the text ends first. Blanks
// are skipped between digits as well, so "1 2" reads as 12, and with no digits the line becomes 0.
bool ShaderLexer::ScanLineDirective()
{
    const char* b = m_Buffer.get();
    int64_t value = 0;
    int digits = 0;
    for (;;)
    {
        if (AtEnd())
        {
            // Set before the report, so the message already carries the new line number.
            m_Line = int(value);
            FailAtEnd("EOF in #LINE directive");
            return false;
        }
        char c = b[m_Pos++];
        if (c == ' ' || c == '\t')
            continue;
        if (IsDigit(c) && digits < 255)
        {
            ++digits;
            value = value * 10 + (c - '0');
            // Clamped after each digit, so value never exceeds INT_MAX before the next
            // multiplication and the 64-bit arithmetic cannot overflow.
            if (value > INT_MAX)
                value = INT_MAX;
            continue;
        }
        // The ending character is consumed; an LF ending it is not counted.
        m_Line = int(value);
        return true;
    }
}

// Takes the rest of the line as the message text, without its leading blanks. An empty message or
// one cut off by the end of the text is a parse error that ends the scan. An #error with text only
// adds its message and returns true, so scanning goes on.
bool ShaderLexer::ScanMessageDirective(bool warning)
{
    const char* b = m_Buffer.get();
    const char* notTerminated = warning ? "#warning not terminated" : "#error not terminated";
    while (!AtEnd() && (b[m_Pos] == ' ' || b[m_Pos] == '\t'))
        ++m_Pos;
    if (AtEnd())
    {
        FailAtEnd(notTerminated);
        return false;
    }
    if (IsBreak(b[m_Pos]))
    {
        ReportParseError(notTerminated);
        m_Ended = true;
        return false;
    }
    size_t start = m_Pos;
    while (!AtEnd() && !IsBreak(b[m_Pos]))
        ++m_Pos;
    if (AtEnd())
    {
        FailAtEnd(notTerminated);
        return false;
    }
    // The line break is left for Match to consume. The message is thus filed under the directive's
    // own line, and the break is counted afterwards.
    m_Messages.Add(std::string(b + start, m_Pos - start), m_Line, warning, false);
    return true;
}

bool ShaderLexer::SkipBlockComment()
{
    const char* b = m_Buffer.get();
    int depth = 1;
    m_Pos += 2;
    while (!AtEnd())
    {
        // Looking one byte ahead is possible even at the last byte, because a zero always follows
        // the scanned text. It matches neither '/' nor '*', so the two-byte steps cannot pass
        // m_Length.
        if (b[m_Pos] == '/' && b[m_Pos + 1] == '*')
            ++depth, m_Pos += 2;
        else if (b[m_Pos] == '*' && b[m_Pos + 1] == '/')
        {
            m_Pos += 2;
            if (--depth == 0)
                return true;
        }
        else if (IsBreak(b[m_Pos]))
            SkipLineBreak();
        else
            ++m_Pos;
    }
    FailAtEnd("Block comment not closed (EOF in comment)");
    return false;
}

// Records the end, so that calls after the first kTokEnd return it again without scanning or
// reporting a second time.
int ShaderLexer::Next(TokenValue& value)
{
    if (m_Ended)
        return kTokEnd;
    int token = Match(value);
    if (token == kTokEnd)
        m_Ended = true;
    return token;
}

// Loops until it has a token: blanks, comments and completed directives go round again with
// continue, while a break out of the switch falls through to the single-character token at the
// bottom. Only the TokenValue member that belongs to the returned token is set; the others keep
// what they held.
int ShaderLexer::Match(TokenValue& value)
{
    const WordAutomaton& automaton = Automaton();
    const char* b = m_Buffer.get();
    for (;;)
    {
        if (m_Ended)
            return kTokEnd;
        if (AtEnd())
        {
            FailAtEnd(nullptr);
            return kTokEnd;
        }
        const char* p = b + m_Pos;
        const size_t left = m_Length - m_Pos;
        const unsigned char first = static_cast<unsigned char>(*p);

        if (m_Context == LexContext::kColorMaterial)
        {
            // Nothing but the two mode words counts here.
            size_t n;
            if (const Word* w = LongestWordAt(p, left, m_Context, n))
            {
                // Every other byte is stepped over singly, including quotes and comment marks, so
                // a mode word is found wherever it stands. Line breaks still go through
                // SkipLineBreak to keep m_Line right.
                m_Pos += n;
                value.code = w->value;
                m_Context = LexContext(w->then);
                return w->token;
            }
            if (IsBreak(*p))
                SkipLineBreak();
            else
                ++m_Pos;
            continue;
        }

        switch (s_Bytes.value[first])
        {
        case kSpace:
            ++m_Pos;
            while (m_Pos < m_Length && (b[m_Pos] == ' ' || b[m_Pos] == '\t'))
                ++m_Pos;
            continue;
        case kBreak:
            SkipLineBreak();
            continue;
        case kSlash:
            if (left > 1 && p[1] == '/')
            {
                size_t i = 2;
                // Stops before the line break, so the next round counts it.
                while (i < left && !IsBreak(p[i]))
                    ++i;
                m_Pos += i;
                continue;
            }
            if (left > 1 && p[1] == '*')
            {
                if (!SkipBlockComment())
                    return kTokEnd;
                continue;
            }
            break;
        case kQuote:
            // A string runs to the next quote, across lines if need be, and a backslash has no
            // special meaning. Without a closing quote the opening one becomes a token by itself.
            if (const void* close = left > 1 ? std::memchr(p + 1, '"', left - 1) : nullptr)
            {
                const size_t n = size_t(static_cast<const char*>(close) - p) + 1;
                m_Pos += n;
                // n includes both quotes, so the text is n - 2 bytes long: "ab" has n = 4 and
                // yields 2 bytes, and an empty string has n = 2.
                value.text.assign(p + 1, n - 2);
                for (size_t i = 1; i + 1 < n; ++i)
                    if (p[i] == '\n' && m_Line < INT_MAX)
                        ++m_Line;
                return kTokString;
            }
            break;
        case kOpenBracket:
            if (const size_t n = MatchPropRef(p, left))
            {
                m_Pos += n;
                value.text.assign(p + 1, n - 2);
                return kTokPropRef;
            }
            break;
        case kCloseBrace:
            // Does what the "}" rows of these three tables describe, since the automaton leaves
            // them out. A new context that ends at a brace has to be added here as well. The brace
            // itself is still returned as a token.
            if (m_Context == LexContext::kTexture || m_Context == LexContext::kFog || m_Context == LexContext::kStencil)
                m_Context = LexContext::kDefault;
            break;
        case kWordStart:
        case kNumberStart:
        {
            // Words, identifiers and the colour mask in one walk over the run
            // of identifier bytes; a word may go on over a space ("Previous
            // Alpha"). A word wins over an identifier of its own length.
            const bool identStart = IsIdentStart(*p);
            const bool mask = m_Context == LexContext::kColorMask;
            int state = 0;
            const Word* word = nullptr;
            size_t wordLength = 0, maskLength = 0, i = 0;
            // The mask must be an unbroken run from the first byte. "Red" in the mask context
            // gives maskLength 1 but identLength 3, so it becomes an identifier.
            bool maskRun = mask;
            for (; i < left && IsIdentChar(p[i]); ++i)
            {
                if (maskRun && std::strchr("RGBArgba0", p[i]))
                    maskLength = i + 1;
                else
                    maskRun = false;
                if (state >= 0)
                {
                    state = automaton.Step(state, static_cast<unsigned char>(p[i]));
                    if (state >= 0)
                        if (const Word* w = automaton.Accepted(state, m_Context))
                            word = w, wordLength = i + 1;
                }
                // When no word can match any more and no mask is running, only an identifier would
                // need the rest of the run. For text such as "123" the walk therefore ends early.
                if (state < 0 && !identStart && !maskRun)
                    break;
            }
            const size_t identLength = identStart ? i : 0;
            // Goes on past the identifier run only while some word could still match. For
            // "Previous Alpha" the first loop stops at 8 and this one reaches 14; for "Previous +
            // x" the state dies after the space and the word keeps length 8.
            for (size_t j = i; state >= 0 && j < left; ++j)
            {
                state = automaton.Step(state, static_cast<unsigned char>(p[j]));
                if (state >= 0)
                    if (const Word* w = automaton.Accepted(state, m_Context))
                        word = w, wordLength = j + 1;
            }
            const size_t numberLength = s_Bytes.value[first] == kNumberStart ? MatchNumber(p, left) : 0;
            // Longest first; on a tie the colour mask (a context word), then
            // words, numbers, directives and identifiers, in rule order.
            const bool directive = word && word->token < 0;
            // "Colored" has wordLength 5 and identLength 7 and is an identifier, while "Color"
            // ties at 5 and is a keyword. "2D" in the default context has numberLength 1 and
            // wordLength 2, so the word wins.
            const size_t longest = std::max({maskLength, wordLength, numberLength, identLength});
            // Reached by a '-' or '.' that starts no number.
            if (longest == 0)
                break;
            // Tested before the numbers so that "0" after ColorMask is an empty mask and not the
            // number 0. The mask completes the setting, so the context returns to the default.
            if (maskLength == longest)
            {
                m_Pos += longest;
                value.code = ColorMaskValue(p, longest);
                m_Context = LexContext::kDefault;
                return kTokColorMask;
            }
            if (word && !directive && wordLength == longest)
            {
                m_Pos += longest;
                value.code = word->value;
                // The new context takes effect with the next token; this word was looked up in the
                // old one.
                if (word->then != kKeep)
                    m_Context = LexContext(word->then);
                return word->token;
            }
            if (numberLength == longest)
            {
                m_Pos += longest;
                value.number = NumberValue(p, longest);
                return kTokNumber;
            }
            // Tested before the identifier, which has the same length because '#' is an identifier
            // byte. A longer run such as "#LINEX" has already lost the tie and stays an
            // identifier.
            if (directive && wordLength == longest)
            {
                m_Pos += longest;
                if (word->token == kDirectiveLine ? !ScanLineDirective()
                                                  : !ScanMessageDirective(word->token == kDirectiveWarning))
                    return kTokEnd;
                continue;
            }
            m_Pos += longest;
            value.text.assign(p, longest);
            return kTokIdent;
        }
        default:
            break;
        }
        // Any other single character is a token of its own.
        m_Pos += 1;
        // Taken from the unsigned byte, so bytes from 128 up give positive values and cannot be
        // confused with a negative code.
        return int(first);
    }
}
} // namespace Shadewright
