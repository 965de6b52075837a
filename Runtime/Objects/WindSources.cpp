/*
 * Sums the forces of the sources linked in one process-wide list, with the time taken from an
 * installable function.
 */
#include "Runtime/Objects/WindSources.h"

#include "Runtime/Core/Math/AABB.h"

namespace
{
double (*s_GameTime)() = nullptr;
} // namespace

WindSourceList& GetWindSourceList()
{
    static WindSourceList s_List;
    return s_List;
}

void SetWindGameTimeFunction(double (*gameTime)()) { s_GameTime = gameTime; }

double GetWindGameTime() { return s_GameTime ? s_GameTime() : 0.0; }

Vector4f ComputeWindForce(const WindSourceList& list, const AABB& bounds)
{
    Vector4f force(0.0f, 0.0f, 0.0f, 0.0f);
    if (list.IsEmpty())
        return force;
    // Read once, before the loop, so that all sources in a sum see the same time.
    const double time = GetWindGameTime();
    for (const WindSourceNode* node = list.First(); node != list.End(); node = node->next)
    {
        // A node without an owner adds nothing.
        if (node->owner)
            force = force + node->owner->ComputeWindForce(bounds, time);
    }
    return force;
}
