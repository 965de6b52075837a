// libFuzzer target for the shader-text front end: any bytes go through the
// scanner and the grammar; the parse must end (accepted or with at least one
// error) without a memory fault. Built by run-fuzz.sh (clang,
// -fsanitize=fuzzer,address).

#include "Runtime/Shaders/Shadewright/ParseShaderText.h"
#include "Runtime/Shaders/Shadewright/ParsedShader.h"
#include "Runtime/Shaders/Shadewright/ShaderMessageSet.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the renderer kind, so the platform filter is covered.
    int renderer = size ? data[0] % 17 : 0;
    ShaderMessageSet messages;
    auto shader = Shadewright::ParseShaderText(reinterpret_cast<const char*>(data), size, renderer, messages);
    if (!shader && !messages.HasErrors())
        std::abort();  // a rejected text always says why
    return 0;
}
