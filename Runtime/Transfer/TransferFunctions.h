#pragma once
// The transfer mechanism: every serializable engine class has ONE template
// routine, Transfer, that names its serialized fields in order. Four visitors
// run it: StreamWriteTransfer (write), StreamReadTransfer (read),
// PPtrRemapTransfer (visit/remap persistent references) and TypeTreeTransfer
// (describe the fields). Include this header in the .cpp that instantiates a
// class's routine (the one with KELTO_IMPLEMENT_VIRTUAL_TRANSFER).
//
// How to write a Transfer routine
// -------------------------------
//   // Header: declare the routine (and, for an engine object, the four entry
//   // points with KELTO_DECLARE_VIRTUAL_TRANSFER()).
//   template<class TransferFunction>
//   void Transfer(TransferFunction& transfer);
//
//   // .cpp (includes TransferFunctions.h):
//   template<class TransferFunction>
//   void Light::Transfer(TransferFunction& transfer)
//   {
//       Super::Transfer(transfer);              // 1. base class part first
//       transfer.SetVersion(2);                 // 2. only when the class has a version
//       transfer.Transfer(m_Type, "m_Type");    // 3. fields in declaration order,
//       transfer.Transfer(m_Range, "m_Range");  //    names are the m_Name of the field
//       transfer.Transfer(m_Enabled, "m_Enabled");
//       transfer.Transfer(m_Flags8, "m_Flags8");
//       transfer.Align();                       // 4. after a run of bools/bytes
//       transfer.Transfer(m_Name, "m_Name");    // strings align themselves
//       transfer.Transfer(m_Points, "m_Points");  // std::vector, DynamicArray: count + elements
//       transfer.Transfer(m_Bytes, "m_Bytes");    // a byte array...
//       transfer.Align();                         // ...is followed by Align
//       transfer.Transfer(m_Lookup, "m_Lookup");  // std::map: count + (key, value) pairs
//       transfer.Transfer(m_Weights, "m_Weights"); // fixed arrays T[N]: N elements
//       transfer.Transfer(m_Falloff, "m_Falloff"); // nested structure: its own Transfer
//       transfer.Transfer(m_Cookie, "m_Cookie", kMetaStrongReference); // PPtr<Texture>
//   }
//   KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Light)
//
// Rules:
// - Define the routine in the header (small classes, structures) or in the
//   .cpp above KELTO_IMPLEMENT_VIRTUAL_TRANSFER, which instantiates it for the
//   four visitors so that derived classes elsewhere can call Super::Transfer.
// - Supported field types: integers of every width, float, double, bool,
//   char, enumerations, strings, std::vector and other resizable arrays,
//   std::map, std::pair, fixed arrays, PPtr<T>, and any structure with its
//   own Transfer routine and a type name (static constexpr const char*
//   kTypeName = "Vector3f"; add kMightContainPPtr = false when it holds no
//   reference). Anything else: specialise SerializeTraits (SerializeTraits.h).
// - The visitors never align on their own: call Align() where the stream must
//   return to a 4-byte boundary - after bools, bytes (and byte arrays) and
//   16-bit values whose run does not end on a multiple of 4.
// - The meta flags argument marks a field: kMetaStrongReference for
//   references the referenced-ID collector follows, kMetaNotIndexed,
//   kMetaHidden (TransferFlags.h).
// - Read and write must run the same statements: branch only on the transfer
//   flags (transfer.GetFlags(), IsCloningObject()) or on compile-time
//   questions (TransferFunction::IsReading(), IsWriting(), IsRemapping(),
//   IsBuildingTypeTree()), never on field values that differ between them.
// - Reading outside data can fail: after a bad read every later value is
//   zero and containers are empty. Validate values read (ranges, counts)
//   before using them; never assert on them.
// - Array elements write at least one byte each.
// - Raw blobs: TransferTypeless(count, "m_Data") then TransferTypelessData(count, bytes).

#include "Runtime/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"
#include "Runtime/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
