#pragma once
// MemoryStream: the byte stream cooked collision data passes through (the
// physics kit's Stream over memory). Values are stored in the machine's own
// byte order.
//
// Over the caller's memory it reads and writes that memory and never frees
// it; otherwise it owns its buffer (label "File", alignment 16). A store that
// does not fit below the capacity moves the bytes into a new owned buffer,
// larger by 4096 bytes, or by twice the store when that is more (memory
// given at construction stays with its provider). Reads take the bytes in
// order, and only bytes that were written (or handed over as data): a read
// past them copies nothing and keeps the position; a typed read gives 0.
//
// Thread: one thread at a time.

#include "Platform/PhysicsKit/Stream.h"

#include <cstdint>

class MemoryStream final : public PhysicsKit::Stream
{
public:
    // An owned buffer of capacity bytes (none for 0), empty.
    explicit MemoryStream(uint32_t capacity = 0);
    // The caller's memory of capacity bytes; its first length bytes are data
    // to read (length at most capacity).
    MemoryStream(void* memory, uint32_t capacity, uint32_t length = 0);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    uint8_t readByte() override { return Read<uint8_t>(); }
    uint16_t readWord() override { return Read<uint16_t>(); }
    uint32_t readDword() override { return Read<uint32_t>(); }
    float readFloat() override { return Read<float>(); }
    double readDouble() override { return Read<double>(); }
    bool readBuffer(void* destination, uint32_t size) override;

    Stream& storeByte(uint8_t value) override { return storeBuffer(&value, sizeof(value)); }
    Stream& storeWord(uint16_t value) override { return storeBuffer(&value, sizeof(value)); }
    Stream& storeDword(uint32_t value) override { return storeBuffer(&value, sizeof(value)); }
    Stream& storeFloat(float value) override { return storeBuffer(&value, sizeof(value)); }
    Stream& storeDouble(double value) override { return storeBuffer(&value, sizeof(value)); }
    // A store that would take the stream past 2 GiB is refused with an error.
    Stream& storeBuffer(const void* data, uint32_t size) override;

    const uint8_t* GetData() const { return m_Buffer; }
    uint32_t GetLength() const { return m_Length; }
    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }
    bool OwnsBuffer() const { return m_Owned; }

private:
    template<class T>
    T Read()
    {
        T value{};
        readBuffer(&value, sizeof(T));
        return value;
    }

    bool m_Owned;
    uint32_t m_ReadPosition = 0;
    uint32_t m_Length;
    uint32_t m_Capacity;
    uint8_t* m_Buffer;
};
