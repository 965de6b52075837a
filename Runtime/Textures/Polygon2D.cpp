/*
 * Fills a list of closed paths from the default square, from caller points or from a sprite's
 * outline, and serializes it. The square and the outline replace the whole list, while SetPath
 * replaces one entry.
 */
#include "Runtime/Textures/Polygon2D.h"

#include "Runtime/Objects/MathTransfer.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"

const char* const kPolygonPathIndexOutOfBounds = "Failed setting path. Index is out of bounds.";

void Polygon2D::Reset()
{
    static const Vector2f kSquare[] = {Vector2f(-1, -1), Vector2f(-1, 1), Vector2f(1, 1), Vector2f(1, -1)};
    m_Paths.resize(1);
    SpritePath& path = m_Paths[0];
    // resize(1) keeps an existing first path, so its old points are dropped here.
    path.ClearAndFree();
    path.reserve(4);
    path.assign(kSquare, kSquare + 4);
}

void Polygon2D::SetPath(int index, const Vector2f* points, size_t count)
{
    if (index == 0 && m_Paths.empty())
        m_Paths.resize(1);
    if (index < 0 || size_t(index) >= m_Paths.size())
    {
        ErrorString(kPolygonPathIndexOutOfBounds);
        return;
    }
    m_Paths[size_t(index)].assign(points, points + count);
}

void Polygon2D::GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, int alphaThreshold, bool keepHoles,
                                   float detail)
{
    // If the outline yields no path the list stays empty; the default square does not come back.
    m_Paths.clear();
    sprite.GenerateOutline(alphaThreshold, keepHoles, m_Paths, 0, detail);
    if (offset.x == 0.0f && offset.y == 0.0f)
        return;
    for (SpritePath& path : m_Paths)
        for (Vector2f& point : path)
            point = Vector2f(point.x + offset.x, point.y + offset.y);
}

template<class TransferFunction>
void Polygon2D::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Paths, "m_Paths");
}

// The template body is in this file, so a visitor used elsewhere needs its instantiation here to
// link.
template void Polygon2D::Transfer(StreamWriteTransfer&);
template void Polygon2D::Transfer(StreamReadTransfer&);
template void Polygon2D::Transfer(PPtrRemapTransfer&);
template void Polygon2D::Transfer(TypeTreeTransfer&);
