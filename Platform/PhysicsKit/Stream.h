#pragma once
// Stream: the byte stream cooked meshes are written to and read from. The
// kit's cookers store into it; Sdk::createTriangleMesh and createConvexMesh
// read from it. Values go in the machine's own byte order. Implemented by the
// caller (the engine's MemoryStream over memory).

#include <cstdint>

namespace PhysicsKit
{
class Stream
{
public:
    virtual ~Stream() = default;

    // Each read returns 0 (and copies nothing) when fewer bytes remain.
    virtual uint8_t readByte() = 0;
    virtual uint16_t readWord() = 0;
    virtual uint32_t readDword() = 0;
    virtual float readFloat() = 0;
    virtual double readDouble() = 0;
    // Copies size bytes to destination and returns true; false, copying
    // nothing and keeping the position, when fewer than size bytes remain.
    virtual bool readBuffer(void* destination, uint32_t size) = 0;

    virtual Stream& storeByte(uint8_t value) = 0;
    virtual Stream& storeWord(uint16_t value) = 0;
    virtual Stream& storeDword(uint32_t value) = 0;
    virtual Stream& storeFloat(float value) = 0;
    virtual Stream& storeDouble(double value) = 0;
    virtual Stream& storeBuffer(const void* data, uint32_t size) = 0;
};
} // namespace PhysicsKit
