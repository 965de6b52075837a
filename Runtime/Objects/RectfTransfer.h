#pragma once
// The stored form of a Rectf ("Rectf", version 2): x, y, width, height. A
// view over the rectangle a transfer routine names (glyph cells, camera
// viewports).

#include "Runtime/Core/Math/Rectf.h"

struct RectfTransferView
{
    static constexpr const char* kTypeName = "Rectf";
    static constexpr bool kMightContainPPtr = false;
    Rectf* rect = nullptr;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        Rectf scratch(0, 0, 0, 0);
        Rectf& r = rect ? *rect : scratch;
        transfer.Transfer(r.x, "x");
        transfer.Transfer(r.y, "y");
        transfer.Transfer(r.width, "width");
        transfer.Transfer(r.height, "height");
    }
};
