#pragma once
// The managed side of a glyph texture rebuild, for the fonts' service table
// (FontServices::invokeTextureRebuilt, Runtime/Text/FontServices.h).

class Font;

// Invokes the static managed method KeltoEngine.Font.InvokeTextureRebuilt_Internal
// with the font's wrapper; nothing when the font has no managed class or the
// scripts lack the method. A managed exception is caught by the invocation.
void InvokeManagedFontTextureRebuilt(Font& font);
