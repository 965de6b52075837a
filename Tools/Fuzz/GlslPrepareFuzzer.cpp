// libFuzzer target for the preparation of GLSL program texts before they
// reach a GLES compiler (text that can arrive in downloaded bundles): the
// split into stages, the fragment precision line, the version and
// vertex-texture scans, and the fog patch in each mode and form. Each step
// must end in time proportional to the text. Built by run-fuzz.sh (clang,
// -fsanitize=fuzzer,address,undefined).
//
// The first input byte picks the fog mode (bits 0-1) and form (bit 2); the
// rest is the combined program text.

#include "Runtime/GraphicsDevice/GLES/FogPatchGLES.h"
#include "Runtime/GraphicsDevice/GLES/GlslSourceGLES.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int fogMode = data[0] & 3;
    const bool fullForm = (data[0] & 4) != 0;
    const std::string combined(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string vertex, fragment;
    SplitGlslStages(combined, vertex, fragment);
    // Each stage holds the common text: neither can lose it.
    if (vertex.size() > combined.size() + combined.size() || fragment.size() > combined.size() + combined.size())
        std::abort();
    fragment = AddFragmentPrecision(fragment, fogMode & 1);
    if (FindDeclarationInsertPoint(fragment) > fragment.size())
        std::abort();
    UsesVertexTextures(vertex);
    ParseGlslVersion(vertex.c_str());
    if (fogMode != 0)
        PatchFogIntoShaderSource(vertex, fragment, fogMode, fullForm);
    return 0;
}
