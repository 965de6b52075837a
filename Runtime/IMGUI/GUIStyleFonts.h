#pragma once
// The process-wide GUI font setting: the default font scripts set, falling
// back to the built-in "Arial.ttf" (loaded on first use). Held as instance
// IDs, so an unloaded font is reloaded or replaced on the next lookup. Main
// thread only.

class Font;

// The default font, else the built-in one; null (logged "Couldn't load
// default font or font material!") when neither loads.
Font* GetGUIDefaultFont();
// font null: the built-in "Arial.ttf" (none when it cannot be loaded).
void SetGUIDefaultFont(Font* font);
