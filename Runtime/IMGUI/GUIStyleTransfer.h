#pragma once
// The GUI style value types as the transfer visitors see them: every one has
// its own Transfer routine, so the generic traits apply. Including this header
// brings in the serialization traits the routines rely on.

#include "Runtime/IMGUI/GUIStyle.h"

#include "Runtime/Transfer/SerializeTraits.h"
