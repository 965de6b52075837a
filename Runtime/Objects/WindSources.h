#pragma once
// The global list of wind sources, shared by the particle systems and the
// terrain: consumers sum the sources' forces on their bounds. The list is a
// circular intrusive list whose head lives for the whole process; sources
// link their own node in and out.
//
// Nothing in this system adds a source yet, so consumers see zero wind.
//
// Thread: main thread only.

#include "Runtime/Core/Math/Vector4f.h"

class AABB;

// A source of wind. The contribution is its own affair.
class WindSource
{
public:
    virtual ~WindSource() = default;
    // Force (x, y, z) and turbulence (w) on something within bounds at the
    // game time in seconds.
    virtual Vector4f ComputeWindForce(const AABB& bounds, double gameTime) const = 0;
};

// One link of the list; a source embeds one. Unlinks itself when destroyed.
struct WindSourceNode
{
    WindSourceNode() = default;
    explicit WindSourceNode(WindSource* owner) : source(owner) {}
    ~WindSourceNode() { RemoveFromList(); }
    WindSourceNode(const WindSourceNode&) = delete;
    WindSourceNode& operator=(const WindSourceNode&) = delete;

    bool IsInList() const { return next != nullptr; }
    void RemoveFromList();

    WindSourceNode* next = nullptr;
    WindSourceNode* previous = nullptr;
    WindSource* source = nullptr;
};

class WindSourceList
{
public:
    // Empty: the head links to itself.
    WindSourceList();
    // Unlinks every node still in the list.
    ~WindSourceList();
    WindSourceList(const WindSourceList&) = delete;
    WindSourceList& operator=(const WindSourceList&) = delete;

    bool IsEmpty() const { return m_Head.next == &m_Head; }
    // Links node at the end (a node already in a list is moved).
    void PushBack(WindSourceNode& node);

    const WindSourceNode* Begin() const { return m_Head.next; }
    const WindSourceNode* End() const { return &m_Head; }

private:
    WindSourceNode m_Head;
};

// The process-wide list.
WindSourceList& GetWindSourceList();
// The zero vector for an empty list; else the component-wise sum of every
// source's force for bounds at the current game time.
Vector4f ComputeWindForce(const WindSourceList& list, const AABB& bounds);
// The game time the sources are asked at (the time manager installs it);
// without one the time is 0.
void SetWindGameTimeFunction(double (*gameTime)());
