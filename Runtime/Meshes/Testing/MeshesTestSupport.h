#pragma once
// What mesh tests, the mesh fuzz target and the mesh benchmarks share: the
// object model started with the class lists up to the meshes, and stream
// transfers to and from byte vectors. Main thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class StreamReadTransfer;
class StreamWriteTransfer;

// Object model, event manager, common strings, the objects, serialization
// and meshes class lists and their class hooks; Stop undoes it in reverse.
void StartMeshesEngine();
void StopMeshesEngine();

// The bytes written by body through a stream write transfer with flags.
std::vector<uint8_t> WriteTransferBytes(uint32_t flags, const std::function<void(StreamWriteTransfer&)>& body);

// Reads size bytes through body from one block exactly as long as the data
// (rounded up to 4), so a read past it shows under the address sanitizer.
// Returns the reader's end position.
size_t ReadTransferBytes(const uint8_t* data, size_t size, uint32_t flags,
                         const std::function<void(StreamReadTransfer&)>& body);
