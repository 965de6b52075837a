#include "Runtime/Objects/WindSources.h"

#include "Runtime/Core/Math/AABB.h"

namespace
{
double (*s_GameTime)() = nullptr;
} // namespace

void WindSourceNode::RemoveFromList()
{
    if (!next)
        return;
    next->previous = previous;
    previous->next = next;
    next = nullptr;
    previous = nullptr;
}

WindSourceList::WindSourceList()
{
    m_Head.next = &m_Head;
    m_Head.previous = &m_Head;
}

WindSourceList::~WindSourceList()
{
    while (!IsEmpty())
        m_Head.next->RemoveFromList();
    m_Head.next = nullptr;
    m_Head.previous = nullptr;
}

void WindSourceList::PushBack(WindSourceNode& node)
{
    node.RemoveFromList();
    node.previous = m_Head.previous;
    node.next = &m_Head;
    m_Head.previous->next = &node;
    m_Head.previous = &node;
}

WindSourceList& GetWindSourceList()
{
    static WindSourceList s_List;
    return s_List;
}

void SetWindGameTimeFunction(double (*gameTime)()) { s_GameTime = gameTime; }

Vector4f ComputeWindForce(const WindSourceList& list, const AABB& bounds)
{
    Vector4f force(0.0f, 0.0f, 0.0f, 0.0f);
    if (list.IsEmpty())
        return force;
    const double time = s_GameTime ? s_GameTime() : 0.0;
    for (const WindSourceNode* node = list.Begin(); node != list.End(); node = node->next)
    {
        if (node->source)
            force = force + node->source->ComputeWindForce(bounds, time);
    }
    return force;
}
