#pragma once
// The token streams of the shader-text scanner and of its flex peer over the
// same text, for the benchmark (which times only scanners that agree) and the
// tests (which read every shader both ways).

#include <string>
#include <vector>

struct ScannedToken
{
    int kind;
    int line; // the line after the token
    int code;
    float number;
    std::string text;
    bool operator==(const ScannedToken& other) const;
};

std::vector<ScannedToken> OurTokens(const std::string& text);
std::vector<ScannedToken> PeerTokens(const std::string& text);

// Empty when the two scanners give the same stream; else where they first
// differ, in words.
std::string FirstDifference(const std::string& text);
