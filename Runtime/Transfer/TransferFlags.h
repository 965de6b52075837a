#pragma once
// The two words that steer a transfer.
//
// Transfer flags: one word per visitor, fixed when the visitor is created and
// read by transfer routines through GetFlags().
// Meta flags: one word per field, given by the transfer routine that names the
// field (the last argument of Transfer).

#include <cstdint>

// Transfer flags.
constexpr uint32_t kTransferNoFlags = 0;
// Persistent references are stored in file form (file ID, path ID) and are
// converted to and from instance IDs; clear: they are stored as instance IDs.
constexpr uint32_t kTransferSerializedFile = 0x1;
// Type-tree building: fields carrying kMetaNotIndexed get index -1.
constexpr uint32_t kTransferSkipUnindexedFields = 0x20;
// Set on every read from a file opened by the persistent manager.
constexpr uint32_t kTransferFromPersistentManager = 0x100;
// The data is in the other byte order. The visitors do not swap: such object
// data is never read (the serialized file refuses it).
constexpr uint32_t kTransferSwapEndianess = 0x200;
// The transfer copies an object in memory (cloning): links that the cloner
// rebuilds itself are left out by the routines that test it.
constexpr uint32_t kTransferCloneObject = 0x4000;
// The read runs on the loading thread.
constexpr uint32_t kTransferLoadingThread = 0x800000;
// The file is one of the built-in resource files.
constexpr uint32_t kTransferBuiltinResourceFile = 0x1000000;

// Meta flags.
constexpr uint32_t kMetaNone = 0;
// An internal part of its father rather than a field of its own (the "Array"
// of a string, the two words of a persistent reference).
constexpr uint32_t kMetaHidden = 0x1;
// The reference is strong: the referenced-ID collector follows it.
constexpr uint32_t kMetaStrongReference = 0x40;
// Left out of the index numbering when kTransferSkipUnindexedFields is set.
constexpr uint32_t kMetaNotIndexed = 0x1000;
// The stream is aligned to 4 bytes after this field (set by Align).
constexpr uint32_t kMetaAlignAfter = 0x4000;
// One of this field's descendants carries kMetaAlignAfter.
constexpr uint32_t kMetaDescendantAligns = 0x8000;
// A UInt8 field that holds a boolean (animation binds it as one).
constexpr uint32_t kMetaBoolByte = 0x100;
// A float or bool field that animation must not drive.
constexpr uint32_t kMetaNotAnimatable = 0x800000;
