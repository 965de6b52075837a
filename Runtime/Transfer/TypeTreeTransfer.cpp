/*
 * Builds a tree of nodes describing the layout of an object while a transfer routine walks it.
 * m_Current is the cursor: BeginTransfer moves it down to a new node, EndTransfer folds that
 * node's size and alignment flag into the father and moves it back up, and null means no node is
 * open. Every begin therefore needs its matching end, and a node's own size must be set between
 * the two.
 */
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include "Runtime/Transfer/TypeTree.h"

#include <cassert>

TypeTreeTransfer::TypeTreeTransfer(TypeTree& root, uint32_t flags, const void* base, int32_t objectSize)
    : TransferBase(flags), m_Root(root), m_Base(static_cast<const uint8_t*>(base)), m_ObjectSize(objectSize)
{
}

void TypeTreeTransfer::BeginTransfer(const char* name, const char* typeName, const void* address, uint32_t metaFlags)
{
    TypeTree* node;
    if (!m_Current)
    {
        node = &m_Root;
        node->m_MetaFlag = metaFlags;
        node->m_ByteOffset = -1;
    }
    else
    {
        node = &m_Current->AddChild();
        // The father may already carry kMetaDescendantAligns from an earlier child; without the
        // mask, later siblings would inherit it wrongly.
        node->m_MetaFlag = (metaFlags | m_Current->m_MetaFlag) & ~kMetaDescendantAligns;
    }
    node->m_Type = typeName;
    node->m_Name = name;
    node->m_ByteSize = 0;
    // A skipped node takes no number from m_Index, so the indexed nodes stay consecutive.
    if ((m_Flags & kTransferSkipUnindexedFields) && (node->m_MetaFlag & kMetaNotIndexed))
        node->m_Index = -1;
    else
        node->m_Index = m_Index++;
    node->m_DirectPtr = address;
    const uint8_t* field = static_cast<const uint8_t*>(address);
    // With a base of 1000 and a size of 32, a field at 1008 gets offset 8; one at 1032 is outside.
    if (m_Base && field && field >= m_Base && field < m_Base + m_ObjectSize)
        node->m_ByteOffset = static_cast<int32_t>(field - m_Base);
    m_Current = node;
}

void TypeTreeTransfer::EndTransfer()
{
    assert(m_Current);
    if (!m_Current)
        return;
    TypeTree* child = m_Current;
    if (child == &m_Root)
    {
        m_Current = nullptr;
        return;
    }
    TypeTree* father = child->m_Father;
    // Fields of 4 and 8 bytes give 12; once either side is -1, the father stays -1 whatever
    // follows.
    if (child->m_ByteSize == -1 || father->m_ByteSize == -1)
        father->m_ByteSize = -1;
    else
        father->m_ByteSize += child->m_ByteSize;
    if (child->m_MetaFlag & kMetaDescendantAligns)
        father->m_MetaFlag |= kMetaDescendantAligns;
    m_Current = father;
}

void TypeTreeTransfer::BeginArrayTransfer(const char* name, const char* typeName, int32_t& size, uint32_t metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_Current->m_IsArray = 1;
    BeginTransfer("size", "int", &size, kMetaNone);
    SetCurrentByteSize(4);
    EndTransfer();
}

void TypeTreeTransfer::EndArrayTransfer()
{
    // Replaces the sum the children left in the array node, which counts one element only.
    SetCurrentByteSize(-1);
    EndTransfer();
}

void TypeTreeTransfer::SetCurrentByteSize(int32_t byteSize)
{
    assert(m_Current);
    if (!m_Current)
        return;
    m_Current->m_ByteSize = byteSize;
    if (byteSize > 0)
        m_SimulatedPosition += byteSize;
}

void TypeTreeTransfer::SetVersion(int32_t version)
{
    if (m_Current)
        m_Current->m_Version = version;
}

void TypeTreeTransfer::Align()
{
    // Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
    m_SimulatedPosition = (m_SimulatedPosition + 3) & ~3;
    if (m_Current && !m_Current->m_Children.empty())
    {
        m_Current->m_Children.back().m_MetaFlag |= kMetaAlignAfter;
        m_Current->m_MetaFlag |= kMetaDescendantAligns;
    }
}

void TypeTreeTransfer::TransferTypeless(uint32_t& byteCount, const char* name, uint32_t metaFlags)
{
    int32_t size = static_cast<int32_t>(byteCount);
    BeginArrayTransfer(name, "TypelessData", size, metaFlags);
    BeginTransfer("data", "UInt8", nullptr, metaFlags);
    SetCurrentByteSize(1);
    EndTransfer();
    m_RawBlobAnnounced = true;
    SetCurrentByteSize(-1);
    EndTransfer();
    // Runs after the array node is closed, so the flag lands on the blob itself and not on its
    // "data" child.
    Align();
}

void TypeTreeTransfer::TransferTypelessData(uint32_t, const void*, uint32_t) { m_RawBlobAnnounced = false; }

void TypeTreeTransfer::TransferPPtr(int32_t& instanceID)
{
    BeginTransfer("m_FileID", "int", &instanceID, kMetaHidden);
    SetCurrentByteSize(4);
    EndTransfer();
    BeginTransfer("m_PathID", "int", &m_PathIDPlaceholder, kMetaHidden);
    SetCurrentByteSize(4);
    EndTransfer();
}
