#include "Runtime/GraphicsDevice/VertexBufferUtility.h"

#include <cstring>

void CopyVertexStream(const VertexBufferData& data, void* destination, int stream)
{
    if (stream < 0 || stream >= int(kMaxVertexStreams))
        return;
    const StreamInfo& info = data.streams[stream];
    const uint64_t size = uint64_t(data.vertexCount) * info.stride;
    const uint64_t available =
        data.buffer && info.offset < data.bufferSize ? data.bufferSize - info.offset : 0;
    const uint64_t copied = size < available ? size : available;
    if (copied != 0)
        std::memcpy(destination, data.buffer + info.offset, size_t(copied));
    // Data shorter than its layout says: the rest reads as zeros, not as
    // whatever lies beyond it.
    std::memset(static_cast<uint8_t*>(destination) + copied, 0, size_t(size - copied));
}
