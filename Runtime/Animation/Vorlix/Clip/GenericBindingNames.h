#pragma once
// The names of the 134 curve slots of a muscle clip ("m_IndexArray"), in
// slot order, each with its name ID: the motion and body root transforms,
// the four goals, the 52 body muscles and both hands' 20 finger muscles. A
// clip's curve bound to name i fills slot i.
//
// The table is built on first use under a thread-safe one-time
// initialisation (the Animator's class initialisation calls
// BuildGenericBindingNames early) and never changes: any thread may read it.

#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"

#include <cstdint>

namespace vorlix
{
inline constexpr uint32_t kGenericBindingNameLength = 128; // with the terminator

struct GenericBindingNames
{
    char names[kClipCurveIndexCount][kGenericBindingNameLength];
    uint32_t IDs[kClipCurveIndexCount];
};

// The table, built once.
const GenericBindingNames& BuildGenericBindingNames();

// Name and ID of a slot (0 .. 133); no range check (asserted in debug
// builds).
const char* GetGenericBindingName(uint32_t slot);
uint32_t GetGenericBindingID(uint32_t slot);
// The slot whose name has this ID, or -1.
int32_t FindGenericBindingSlot(uint32_t id);
} // namespace vorlix
