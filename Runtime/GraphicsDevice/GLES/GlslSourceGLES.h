#pragma once
// Text preparation of GLSL programs for the GLES compilers. A program's text
// holds both stages: one block opened by the line "#ifdef VERTEX" and one by
// "#ifdef FRAGMENT", each closed by its matching "#endif"; the text outside
// both is common to both stages. Pure text functions; any thread.

#include <cstddef>
#include <string>

// The text of the block opened by "#ifdef " + sectionName, up to (not
// including) its matching "#endif" (nested "#if..." directives counted).
// Empty when the block is missing or never closed. When remainder is given
// and the block was found, it receives text without the block: what came
// before the opening line and what follows the character after the closing
// "#endif". remainder may be the text itself.
std::string ExtractShaderSection(const char* sectionName, const std::string& text, std::string* remainder);

// Splits a combined text: each stage gets the common text followed by its
// own block.
void SplitGlslStages(const std::string& combined, std::string& vertex, std::string& fragment);

// Where declarations may go: after the leading white space and preprocessor
// lines (the version and extension directives among them).
size_t FindDeclarationInsertPoint(const std::string& text);

// fragment with a default float precision line ("precision highp float;\n"
// or "precision mediump float;\n") after its leading preprocessor lines.
std::string AddFragmentPrecision(const std::string& fragment, bool highp);

// Whether a vertex text reads textures ("texture2D" or "tex2D").
bool UsesVertexTextures(const std::string& vertex);
