/*
 * Runs one shader text through two scanners, reduces each token to a plain record and puts the
 * first disagreement into words. Both loops share a protocol: begin, then next until kTokEnd, then
 * end, with one TokenValue reused throughout. FirstDifference compares the two streams by
 * position, so a single extra token shows up as a mismatch at the place where it occurs.
 */
#include "ShaderScanStreams.h"

#include "FlexShaderScanner.h"

#include "Runtime/Shaders/Shadewright/ShaderMessageSet.h"
#include "Runtime/Shaders/Shadewright/ShadewrightLexer_Local.h"

#include <cstdio>

using namespace Shadewright;

namespace
{
bool HasText(int kind)
{
    return kind == kTokIdent || kind == kTokString || kind == kTokPropRef;
}

bool HasCode(int kind)
{
    // Relies on the token constants keeping the code-carrying kinds together between these two
    // ends. A kind placed outside them would get code 0 in both streams.
    return kind >= kTokCullMode && kind <= kTokColorMaterialMode;
}

// Only what the kind carries: a value slot left over from an earlier token
// is not part of the stream.
ScannedToken Make(int kind, int line, const TokenValue& value)
{
    return {kind, line, HasCode(kind) ? value.code : 0, kind == kTokNumber ? value.number : 0.0f,
            HasText(kind) ? value.text : std::string()};
}

std::string Describe(const ScannedToken& t)
{
    char text[96];
    std::snprintf(text, sizeof(text), "kind %d line %d code %d number %g text '", t.kind, t.line, t.code,
                  double(t.number));
    // Only the numeric part goes through the fixed buffer; the token's text is appended as a
    // string, so its length has no limit here.
    return text + t.text + "'";
}
} // namespace

bool ScannedToken::operator==(const ScannedToken& o) const
{
    return kind == o.kind && line == o.line && code == o.code && number == o.number && text == o.text;
}

std::vector<ScannedToken> OurTokens(const std::string& text)
{
    ShaderMessageSet messages;
    ShaderLexer lexer(messages);
    std::vector<ScannedToken> tokens;
    // A failed Begin gives an empty stream.
    if (!lexer.Begin(text.data(), text.size()))
        return tokens;
    TokenValue value;
    for (int kind; (kind = lexer.Next(value)) != kTokEnd;)
        tokens.push_back(Make(kind, lexer.GetLine(), value));
    lexer.End();
    return tokens;
}

std::vector<ScannedToken> PeerTokens(const std::string& text)
{
    PeerScanBegin(text.data(), text.size());
    std::vector<ScannedToken> tokens;
    TokenValue value;
    for (int kind; (kind = PeerScanNext(value)) != kTokEnd;)
        tokens.push_back(Make(kind, PeerScanLine(), value));
    PeerScanEnd();
    return tokens;
}

std::string FirstDifference(const std::string& text)
{
    const std::vector<ScannedToken> ours = OurTokens(text);
    const std::vector<ScannedToken> peer = PeerTokens(text);
    for (size_t i = 0; i < ours.size() && i < peer.size(); ++i)
        if (!(ours[i] == peer[i]))
            return "token " + std::to_string(i) + ": ours " + Describe(ours[i]) + ", flex " + Describe(peer[i]);
    // Reached only when the shorter stream is a prefix of the longer one.
    if (ours.size() != peer.size())
        return "ours gives " + std::to_string(ours.size()) + " tokens, flex " + std::to_string(peer.size());
    return std::string();
}
