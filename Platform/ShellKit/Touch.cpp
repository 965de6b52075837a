/*
 * Converts a touch's stored window locations into a view's coordinates; the null source passed to
 * ConvertPointFromView stands for the window.
 */
#include "Platform/ShellKit/Touch.h"

#include "Platform/ShellKit/View.h"

namespace ShellKit
{
Point Touch::LocationInView(const View* view) const
{
    return view ? view->ConvertPointFromView(m_Location, nullptr) : m_Location;
}

Point Touch::PreviousLocationInView(const View* view) const
{
    return view ? view->ConvertPointFromView(m_PreviousLocation, nullptr) : m_PreviousLocation;
}
} // namespace ShellKit
