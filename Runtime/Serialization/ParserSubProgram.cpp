#include "Runtime/Serialization/ParserSubProgram.h"

namespace Shadewright
{
ParserSubProgram::ParserSubProgram()
{
    for (int32_t& slot : channels.sourceForTarget)
        slot = -1;
    channels.targetMask = 0;
    channels.sourceMask = 0;
    valueParams.reserve(kReservedValueParams);
    matrixParams.reserve(kReservedMatrixParams);
    textureParams.reserve(kReservedTextureParams);
}

// Members go in reverse declaration order, which is the required release order.
ParserSubProgram::~ParserSubProgram() = default;

void ParserSubProgram::AddBufferParam(int32_t value, const char* name)
{
    bufferParams.push_back({name ? name : "", value});
}
} // namespace Shadewright
