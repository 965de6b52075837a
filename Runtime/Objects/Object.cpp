/*
 * Supplies the root object's default virtuals, forwards class name lookups to the class registry
 * and packs small fields into m_Flags. The label, marks, hide flags, persistence and class ID
 * share its 32 bits, so each setter clears only its own bits before writing and leaves the
 * neighbours intact.
 */
#include "Runtime/Objects/Object.h"

#include "Runtime/Objects/ClassRegistry.h"

void Object::RegisterClass()
{
    ::RegisterClass(kClassID, ClassID::NoClass, kClassName, static_cast<int32_t>(sizeof(Object)), nullptr, true);
}

Object::Object(MemLabel label, ObjectCreationMode)
{
    // Bit 13 (allocation start) stays clear until the memory manager can say
    // which allocators know their blocks' starts; nothing reads it yet.
    m_Flags = static_cast<uint32_t>(label) & kLabelMask;
}

Object::~Object()
{
    if (m_CachedScriptingObject)
        SetCachedScriptingObject(nullptr);
}

bool Object::CleanupBeforeDestroy() { return false; }
void Object::AwakeAfterLoad(AwakeMode) {}
void Object::AwakeAfterThreadedLoad() {}
void Object::CheckConsistency() {}
void Object::ResetToDefaults() {}
void Object::ResetFromContext() {}
const char* Object::GetName() const { return ""; }
void Object::SetName(const char*) {}
bool Object::IgnoreInDependencyScan() const { return false; }
size_t Object::GetMemoryFootprint() const { return 0; }
int32_t Object::GetClassID() const { return kClassID; }
bool Object::HasInstanceSpecificLayout() const { return false; }
void Object::VirtualTransfer(StreamWriteTransfer&) {}
void Object::VirtualTransfer(StreamReadTransfer&) {}
void Object::VirtualTransfer(PPtrRemapTransfer&) {}
void Object::VirtualTransfer(TypeTreeTransfer&) {}

void Object::SetHideFlags(int32_t flags)
{
    // Flags 0x12 are cut to 2 and stored as 0x10000; without the cut, bit 4 would land on the
    // persistent bit.
    m_Flags = (m_Flags & ~(0xFu << kHideFlagsShift)) | ((static_cast<uint32_t>(flags) & 0xFu) << kHideFlagsShift);
}

void Object::SetIsPersistent(bool persistent)
{
    m_Flags = persistent ? (m_Flags | kPersistentBit) : (m_Flags & ~kPersistentBit);
}

void Object::SetTemporaryMark(bool mark)
{
    m_Flags = mark ? (m_Flags | kTemporaryMarkBit) : (m_Flags & ~kTemporaryMarkBit);
}

void Object::WriteClassIDBits()
{
    // GetClassID is virtual, so this must run after construction: called from Object's constructor
    // it would give Object's own ID. The ID must fit 12 bits; 0x72 becomes 0x07200000, with the
    // lower 20 bits kept.
    const uint32_t classID = static_cast<uint32_t>(GetClassID()) & 0xFFFu;
    m_Flags = (m_Flags & ((1u << kClassIDShift) - 1)) | (classID << kClassIDShift);
}

// Asks the virtual GetClassID rather than the stored bits, so it also works before the object
// enters the map.
const std::string& Object::GetClassName() const { return ClassIDToName(GetClassID()); }
const std::string& Object::ClassIDToString(int32_t classID) { return ClassIDToName(classID); }
int32_t Object::StringToClassID(const std::string& name) { return NameToClassID(name.c_str()); }
int32_t Object::CStringToClassID(const char* name) { return NameToClassID(name); }
