#pragma once
// A static font with hand-set metrics for layout tests: letters advance 10
// with a 10 × 10 quad hanging from the pen, "W" advances 7, space 5, "f" sits
// turned in its cell (uv 0.1, 0.2, 0.3, 0.4); line spacing 10, ascent 8.

class Font;

Font* NewLayoutTestFont();
