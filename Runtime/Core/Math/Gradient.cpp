/*
 * Sets up a constant opaque white gradient and brings key counts into the range 2 to 8, treating
 * colour and alpha keys separately.
 */
#include "Runtime/Core/Math/Gradient.h"

#include <cstring>

Gradient::Gradient()
{
    std::memset(m_Keys, 0, sizeof m_Keys);
    std::memset(m_ColorTimes, 0, sizeof m_ColorTimes);
    std::memset(m_AlphaTimes, 0, sizeof m_AlphaTimes);
    m_Keys[0] = m_Keys[1] = Color32(255, 255, 255, 255);
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void Gradient::ValidateKeyCounts()
{
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        // Only r, g and b are copied, because the a byte of the same slot belongs to an alpha key.
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = 65535;
    }
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = 65535;
    }
    if (m_NumColorKeys > kMaxKeys)
        m_NumColorKeys = kMaxKeys;
    if (m_NumAlphaKeys > kMaxKeys)
        m_NumAlphaKeys = kMaxKeys;
}
