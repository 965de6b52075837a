#pragma once
// Meta flags that the object model's transfer routines give their fields, in
// addition to those of TransferFlags.h. The player does not interpret them;
// they are kept for the type trees.

#include "Runtime/Transfer/TransferFlags.h"

#include <cstdint>

// The links between game objects, components and transforms (which cloning
// rebuilds itself).
constexpr uint32_t kMetaObjectLink = 0x10000;
// The local values of a transform.
constexpr uint32_t kMetaTransformValue = 0x800;
// A switch shown as a check box (a behaviour's m_Enabled).
constexpr uint32_t kMetaCheckBox = 0x100;
