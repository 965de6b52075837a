/*
 * Plain settings structs that write and read themselves through one visitor interface. Each offers
 * a type name, a flag telling whether it can hold object references, and a Transfer that passes
 * its stored fields to whatever visitor is given, so the same code serves each direction. They
 * hold values as set, with no range checks of their own. JointRadians converts angles for the kit:
 * 90 degrees becomes 0.25 × 2π, about 1.5708.
 */
#pragma once
// The value types joints (and the wheel's suspension) store: JointSpring,
// JointMotor, JointLimits, SoftJointLimit and JointDrive, each with the type
// name and fields of its stored form. Angles are degrees, angular speeds
// degrees per second.

#include "Runtime/Physics/Physics_Local.h"

#include <cstdint>

struct JointSpring
{
    float spring = 0;
    float damper = 0;
    float targetPosition = 0;

    static constexpr const char* kTypeName = "JointSpring";
    // No field refers to another object, so a search for references can pass this type over.
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring", kMetaPhysicsEditable);
        transfer.Transfer(damper, "damper", kMetaPhysicsEditable);
        transfer.Transfer(targetPosition, "targetPosition", kMetaPhysicsEditable);
    }
};

struct JointMotor
{
    float targetVelocity = 0;
    float force = 0;
    // An integer rather than a bool, so it is stored as a 32-bit value.
    int32_t freeSpin = 0;

    static constexpr const char* kTypeName = "JointMotor";
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(targetVelocity, "targetVelocity", kMetaPhysicsEditable);
        transfer.Transfer(force, "force");
        transfer.Transfer(freeSpin, "freeSpin", 0x100);
    }
};

// Only the angles and bounces are stored; the hardness values stay 0.
struct JointLimits
{
    float min = 0;
    float minBounce = 0;
    float minHardness = 0;
    float max = 0;
    float maxBounce = 0;
    float maxHardness = 0;

    static constexpr const char* kTypeName = "JointLimits";
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The stored order is the order of these calls, not that of the fields: both angles come
        // first, then both bounces. Rearranging the struct does not change it, but rearranging the
        // calls does.
        transfer.Transfer(min, "min", kMetaPhysicsEditable);
        transfer.Transfer(max, "max", kMetaPhysicsEditable);
        transfer.Transfer(minBounce, "minBounce", kMetaPhysicsEditable);
        transfer.Transfer(maxBounce, "maxBounce", kMetaPhysicsEditable);
    }
};

struct SoftJointLimit
{
    float limit = 0;
    float bounciness = 0;
    float spring = 0;
    float damper = 0;

    static constexpr const char* kTypeName = "SoftJointLimit";
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit", kMetaPhysicsEditable);
        transfer.Transfer(bounciness, "bounciness", kMetaPhysicsEditable);
        transfer.Transfer(spring, "spring", kMetaPhysicsEditable);
        transfer.Transfer(damper, "damper", kMetaPhysicsEditable);
    }
};

// mode: 1 position, 2 velocity (bits).
struct JointDrive
{
    // Being bits, the two modes combine: 3 selects position and velocity together.
    int32_t mode = 0;
    float positionSpring = 0;
    float positionDamper = 0;
    // The largest finite float, so by default the drive's force is in effect not limited.
    float maximumForce = 3.4028235e38f;

    static constexpr const char* kTypeName = "JointDrive";
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version is declared before the first field, so the visitor knows it when the fields
        // arrive.
        transfer.SetVersion(2);
        transfer.Transfer(mode, "mode", kMetaPhysicsEditable);
        transfer.Transfer(positionSpring, "positionSpring", kMetaPhysicsEditable);
        transfer.Transfer(positionDamper, "positionDamper", kMetaPhysicsEditable);
        transfer.Transfer(maximumForce, "maximumForce", kMetaPhysicsEditable);
    }
};

// degrees / 360 × 2π in single precision, as every joint converts.
inline float JointRadians(float degrees) { return degrees / 360.0f * 2.0f * 3.1415927f; }
