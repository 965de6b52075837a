#pragma once
// The flex-generated peer of the shader-text scanner (FlexShaderScanner.l),
// for kelto_bench_shader_scan. One scan at a time, on one thread.

#include "Runtime/Shaders/Shadewright/ShadewrightLexer_Local.h"

#include <cstddef>

// Starts on a copy of text: line 1, default context.
void PeerScanBegin(const char* text, size_t length);
// The next token kind (the scanner's own kinds), 0 at the end.
int PeerScanNext(Shadewright::TokenValue& value);
int PeerScanLine();
void PeerScanEnd();
