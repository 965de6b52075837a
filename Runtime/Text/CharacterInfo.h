#pragma once
// CharacterInfo: one glyph of a font - its texture cell (uv), its quad
// relative to the pen (vert; height negative, downward), its advance and
// whether the cell holds it turned. Only index, uv, vert, width and flipped
// are stored in files; size, style and lastUsedFrame are runtime data.

#include "Runtime/Objects/RectfTransfer.h"

#include "Runtime/Core/Math/Rectf.h"

#include <cstdint>

struct CharacterInfo
{
    static constexpr const char* kTypeName = "CharacterInfo";
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

    uint32_t index = kNoIndex;
    Rectf uv{0, 0, 0, 0};
    Rectf vert{0, 0, 0, 0};
    float width = 0;
    int32_t size = 0;
    int32_t style = 0;
    int32_t lastUsedFrame = 0;
    bool flipped = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(index, "index");
        RectfTransferView uvView{&uv};
        transfer.Transfer(uvView, "uv");
        RectfTransferView vertView{&vert};
        transfer.Transfer(vertView, "vert");
        transfer.Transfer(width, "width");
        transfer.Transfer(flipped, "flipped");
        transfer.Align();
    }
};
