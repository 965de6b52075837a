#pragma once
// Custom animation bindings: how an animation curve reads and writes a
// property that is not a plain serialized field of its object (a script
// component's "m_Enabled" switch, for one). A binding is registered per
// class ID and custom binding type; the animation system asks the binding of
// the animated object's class to bind a curve's attribute and then reads and
// writes values through it.
//
// Thread: main thread; registration at start-up (class initialise hooks).

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>
#include <string>

// One curve bound to its target.
struct BoundCurve
{
    Object* targetObject = nullptr;
    // The binding's own data about the attribute (unused by simple bindings).
    uint32_t targetType = 0;
};

// What a curve's binding record names: the attribute and its kind.
struct GenericBinding
{
    uint32_t attribute = 0;
    int32_t classID = 0;
    int32_t customType = 0;
    bool isReferenceCurve = false;
};

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;

    virtual float GetFloatValue(const BoundCurve& bind) const = 0;
    virtual void SetFloatValue(const BoundCurve& bind, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bind, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const BoundCurve& bind) const = 0;
    // True when the binding serves attributeName; binding may be filled.
    virtual bool GenerateBinding(const std::string& attributeName, bool isReferenceCurve,
                                 GenericBinding& binding) const = 0;
    // The value type code of the bound attribute (a message parameter code).
    virtual int32_t BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const = 0;
    // Attribute name <-> serialized path; empty text by default.
    virtual std::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const { return std::string(); }
    virtual std::string CurveAttributeToSerializedPath(const BoundCurve&) const { return std::string(); }
};

// Registers binding for classID under customType (the caller keeps it alive
// until it unregisters). A second binding for the same class replaces it.
void RegisterCustomAnimationBinding(int32_t classID, int32_t customType, IAnimationBinding* binding);
// Removes the class's binding when it is binding.
void UnregisterCustomAnimationBinding(int32_t classID, const IAnimationBinding* binding);
// The class's binding and its type; null when none is registered.
IAnimationBinding* GetCustomAnimationBinding(int32_t classID, int32_t* customType = nullptr);
