/*
 * Holds the one service table, which is copied in whole, so later changes to a caller's struct
 * have no effect here.
 */
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"

namespace
{
GfxDeviceServices s_Services;
} // namespace

const GfxDeviceServices& GetGfxDeviceServices()
{
    return s_Services;
}

void AcquireGraphicsContextIfHooked()
{
    if (const auto acquire = s_Services.acquireGraphicsContext)
        acquire();
}

void ReleaseGraphicsContextIfHooked()
{
    if (const auto release = s_Services.releaseGraphicsContext)
        release();
}

void SetGfxDeviceServices(const GfxDeviceServices& services)
{
    s_Services = services;
}

// The member initialiser saves the old table before the body overwrites it; nested scopes must
// therefore end in reverse order.
ScopedGfxDeviceServices::ScopedGfxDeviceServices(const GfxDeviceServices& services) : m_Previous(s_Services)
{
    s_Services = services;
}

ScopedGfxDeviceServices::~ScopedGfxDeviceServices()
{
    s_Services = m_Previous;
}
