#pragma once
// The start-up notice's wording, shared by the notice screen and the notice
// dialog of the GUI pass: paragraphs joined by line breaks, the dialog's
// with one more piece at the end of its second-to-last paragraph.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
// withClosingPiece: the dialog's form.
Aotrun::Ref<System::String> BuildNoticeText(bool withClosingPiece);
} // namespace Game
