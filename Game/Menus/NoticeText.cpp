/*
 * Assembles the start-up notice from fixed English paragraphs, each joined to the text so far by a
 * line break.
 */
#include "Game/Menus/NoticeText.h"

namespace Game
{
using System::String;
using namespace Aotrun;

Aotrun::Ref<String> BuildNoticeText(bool withClosingPiece)
{
    Aotrun::Ref<String> text = "Welcome to Kelto Shooter."_s;
    text = text + "\n"_s + "This game stores your progress, settings and records on this device. "_s +
           "Leaderboards and achievements are shared with the game service when you sign in."_s;
    text = text + "\n"_s + "Links in the game open pages in your web browser. "_s +
           "Some rewards are given for visiting them once."_s;
    text = text + "\n"_s + "Anonymous usage events help us improve the game."_s;
    // This piece starts with a space and not a line break, so it continues the usage paragraph. It
    // must be added before the last paragraph.
    if (withClosingPiece)
        text = text + " You can read this notice again at any time."_s;
    text = text + "\n"_s + "Tap Accept to agree and play, or Quit to leave the game."_s;
    return text;
}
} // namespace Game
