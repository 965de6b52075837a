/*
 * Writes raw blobs and persistent references through a CacheStreamWriter that the constructor
 * binds to the sink, so fields can be transferred as soon as the object exists.
 */
#include "Runtime/Transfer/StreamWriteTransfer.h"

#include "Runtime/Transfer/PersistentReferenceConverter.h"

StreamWriteTransfer::StreamWriteTransfer(CacheWriterBase& sink, uint32_t flags, int32_t targetPlatform)
    : TransferBase(flags), m_TargetPlatform(targetPlatform), m_Converter(GetPersistentReferenceConverter())
{
    m_Writer.InitWrite(sink);
}

void StreamWriteTransfer::TransferTypeless(uint32_t& byteCount, const char*, uint32_t) { m_Writer.Write(byteCount); }

void StreamWriteTransfer::TransferTypelessData(uint32_t byteCount, const void* data, uint32_t)
{
    if (byteCount > 0)
        m_Writer.WriteDirect(data, byteCount);
    m_Writer.Align();
}

void StreamWriteTransfer::TransferPPtr(int32_t& instanceID)
{
    int32_t first = instanceID;
    int32_t second = 0;
    if (IsSerializedFile())
    {
        // A null reference, or any reference without a converter, is written as (0, 0), which the
        // reader turns back into 0.
        first = 0;
        if (instanceID != 0 && m_Converter)
            m_Converter->InstanceIDToFileAndPathID(instanceID, first, second);
    }
    m_Writer.Write(first);
    m_Writer.Write(second);
}
