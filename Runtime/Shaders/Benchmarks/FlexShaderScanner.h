#pragma once
// The flex-generated peer of the shader-text scanner (FlexShaderScanner.l),
// for kelto_bench_shader_scan. One scan at a time, on one thread.

#include <cstddef>
#include <string>

struct PeerTokenValue
{
    std::string text; // IDENT, STRING, PROPREF
    float number = 0; // NUMBER
    int code = 0;     // the coded kinds
};

// Starts on a copy of text: line 1, default context.
void PeerScanBegin(const char* text, size_t length);
// The next token kind (the scanner's own kinds), 0 at the end.
int PeerScanNext(PeerTokenValue& value);
int PeerScanLine();
void PeerScanEnd();
