#pragma once
// What the physics kit's tests share: an SDK and scene with recorded errors,
// builders of simple actors, recording reports and a memory stream.

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/Cooking.h"
#include "Platform/PhysicsKit/Material.h"
#include "Platform/PhysicsKit/PhysicsSdk.h"
#include "Platform/PhysicsKit/Scene.h"
#include "Platform/PhysicsKit/Shape.h"
#include "Platform/PhysicsKit/Stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace KitTest
{
using namespace PhysicsKit;

struct RecordingOutput : ErrorOutput
{
    void reportError(ErrorCode code, const char* message, const char*, int) override
    {
        codes.push_back(code);
        messages.push_back(message);
    }
    std::vector<ErrorCode> codes;
    std::vector<std::string> messages;
};

// Bytes in memory: stores append, reads take from the front.
struct BufferStream : Stream
{
    uint8_t readByte() override { return Read<uint8_t>(); }
    uint16_t readWord() override { return Read<uint16_t>(); }
    uint32_t readDword() override { return Read<uint32_t>(); }
    float readFloat() override { return Read<float>(); }
    double readDouble() override { return Read<double>(); }
    bool readBuffer(void* destination, uint32_t size) override;
    Stream& storeByte(uint8_t value) override { return storeBuffer(&value, 1); }
    Stream& storeWord(uint16_t value) override { return storeBuffer(&value, 2); }
    Stream& storeDword(uint32_t value) override { return storeBuffer(&value, 4); }
    Stream& storeFloat(float value) override { return storeBuffer(&value, 4); }
    Stream& storeDouble(double value) override { return storeBuffer(&value, 8); }
    Stream& storeBuffer(const void* data, uint32_t size) override;

    template<class T>
    T Read()
    {
        T value{};
        readBuffer(&value, sizeof(T));
        return value;
    }
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

Pose At(float x, float y, float z);
// A rotation of angle radians about a unit axis.
Pose Turned(float x, float y, float z, const Vec3& axis, float angle);

// Names every report: "start 1-2" (actor user data as numbers), "enter 3<4"
// (trigger shape, other shape: shape user data).
struct RecordingReports : UserContactReport, UserTriggerReport
{
    void onContactNotify(const ContactPair& pair, uint32_t events) override;
    void onTrigger(Shape& trigger, Shape& other, TriggerStatus status) override;
    std::vector<std::string> lines;
    std::vector<ContactPair> pairs;                 // copies; shape pairs not kept
    std::vector<std::vector<ContactPoint>> points;  // all points of each contact report
};

class KitFixture : public ::testing::Test
{
protected:
    KitFixture();
    ~KitFixture() override;

    // mass 0: a static actor.
    Actor* OneShapeActor(const Pose& pose, ShapeDesc& shape, float mass, intptr_t tag, uint16_t group);
    Actor* StaticBox(const Pose& pose, const Vec3& halfExtents, intptr_t tag = 0, uint16_t group = 0);
    Actor* DynamicSphere(const Pose& pose, float radius, float mass, intptr_t tag = 0, uint16_t group = 0);
    Actor* DynamicBox(const Pose& pose, const Vec3& halfExtents, float mass, intptr_t tag = 0, uint16_t group = 0);
    // A static actor with one trigger sphere (all three trigger flags).
    Actor* TriggerSphere(const Pose& pose, float radius, intptr_t tag = 0);
    void Step(float dt = 0.02f, int count = 1);
    // Cooked through a memory stream; null when cooking or reading fails.
    TriangleMesh* CookTriangles(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& triangles);
    ConvexMesh* CookHull(const std::vector<Vec3>& points);
    // A static actor of one shape.
    Actor* StaticShape(const ShapeDesc& shape, const Pose& pose = Pose{});
    // Bits of every actor's pose and velocities, folded.
    uint64_t PoseHash() const;

    RecordingOutput m_Output;
    Sdk* m_Sdk = nullptr;
    Scene* m_Scene = nullptr;
    RecordingReports m_Reports;
};
} // namespace KitTest
