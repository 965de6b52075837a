#pragma once
// The shader-block wrapper: hand-written GLSL sources become the quoted
// program blocks of the Shadewright language. One source per language
// version holds both stages, each inside "#ifdef VERTEX" / "#ifdef FRAGMENT";
// the wrapper makes one "vp" program with two sub-programs:
//
//   Program "vp" {
//   SubProgram "gles " { <items> "!!GLES
//   <GLSL ES 1.00 source>" }
//   SubProgram "gles3" { <items> "!!GLES3
//   <GLSL ES 3.00 source>" }
//   }
//
// An OpenGL ES 2.0 renderer keeps only the first (the platform text of the
// second lacks "gles "); an OpenGL ES 3.0 renderer keeps both and runs only
// the second (it refuses the "!!GLES" header). Program text is a quoted
// string without escapes, so a source holding a '"' is refused.
//
// Shader templates use the directive line
//   #glsl "Name" Bind "vertex" Vertex Keywords { "A" }
// which expands to the block wrapped from Name.es100.glsl and Name.es300.glsl
// (next to the template); the rest of the line is copied into both
// sub-programs as their items.
//
// Keyword variants: a clause Variants { "A" "B C" "" } on the directive line
// makes one pair of sub-programs per string. Each pair carries Keywords
// { "B" "C" } (none for the empty string) and its sources get "#define B" and
// "#define C" after the version line; the runtime picks the pair that best
// matches the active keywords.

#include <string>
#include <vector>

struct GlslSources
{
    std::string es100;  // GLSL ES 1.00 (no #version line needed)
    std::string es300;  // GLSL ES 3.00 ("#version 300 es" first)
    std::string items;  // sub-program items (Bind, Keywords, ...), copied verbatim
    // Keyword lists (space-separated), one sub-program pair each; empty: one
    // pair without added keywords.
    std::vector<std::string> variants;
};

// False with error when a source is empty, holds a '"', or lacks one of the
// two stage blocks.
bool WrapGlslProgram(const GlslSources& sources, std::string& block, std::string& error);

// Expands every "#glsl" directive line of text; sources are read from folder
// (the working folder when empty). False with error ("line N: ...") on the
// first problem.
bool ExpandGlslDirectives(const std::string& text, const std::string& folder, std::string& expanded,
                          std::string& error);
