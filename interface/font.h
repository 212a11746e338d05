// The vector font: each character a 16-bit mask of fixed strokes in a 7 x 9
// pixel cell, plotted pixel by pixel through a point visitor.
#pragma once

#include <array>
#include <cstdint>

#include "core/line_walk.h"

inline constexpr std::int32_t glyph_advance = 8;  // cell 7 wide, column 7 left empty

// Glyph number of each character code 32..127 (entry c - 32). Lower case is
// drawn as upper case; codes without a glyph are blank (glyph 0).
inline constexpr std::array<std::uint8_t, 96> glyph_index = {
    //  ' '  !   "   #  $  %  &   '   (   )   *   +   ,   -   .   /
    0,  40, 41, 0, 0, 0, 0, 42, 43, 44, 38, 39, 45, 11, 46, 47,
    //  0  1  2  3  4  5  6  7  8   9    :   ;  <   =  >   ?
    1,  2, 3, 4, 5, 6, 7, 8, 9, 10, 48, 49, 0, 50, 0, 51,
    //  @  A   B   C   D   E   F   G   H   I   J   K   L   M   N   O
    0, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
    //  P   Q   R   S   T   U   V   W   X   Y   Z   [   \   ]  ^   _
    27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 52, 53, 54, 0, 55,
    //  `   a   b   c   d   e   f   g   h   i   j   k   l   m   n   o
    56, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
    //  p   q   r   s   t   u   v   w   x   y   z   {   |   }  ~  127
    27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 57, 58, 59, 0, 0,
};

// Segment mask of each glyph number; bit 15 is the bottom dot, bit 0 the
// upper centre stroke (see font_segments).
inline constexpr std::array<std::uint16_t, 60> glyph_segments = {
    0x0000, 0x3F00, 0x1800, 0x36C0, 0x3CC0, 0x19C0, 0x2DC0, 0x2FC0,  // blank 0..6
    0x3800, 0x3FC0, 0x3DC0, 0x00C0, 0x3BC0, 0x3CA1, 0x2700, 0x3C21,  // 7 8 9 - A B C D
    0x27C0, 0x23C0, 0x2F80, 0x1BC0, 0x2421, 0x1E00, 0x0354, 0x0700,  // E F G H I J K L
    0x1B06, 0x1B12, 0x3F00, 0x33C0, 0x3F10, 0x33D0, 0x2DC0, 0x2021,  // M N O P Q R S T
    0x1F00, 0x030C, 0x1B18, 0x001E, 0x11E0, 0x240C, 0x00FF, 0x00E1,  // U V W X Y Z * +
    0x8001, 0x0101, 0x0001, 0x0014, 0x000A, 0x0008, 0x8000, 0x000C,  // ! " ' ( ) , . /
    0xC000, 0x4008, 0x04C0, 0xA004, 0x2700, 0x0012, 0x3402, 0x0400,  // : ; = ? [ \ ] _
    0x0002, 0x244A, 0x0021, 0x2494,                                  // ` { | }
};

// One stroke: its pixels as (column, row) offsets in the cell, in plotting order.
struct font_segment {
    std::uint8_t count;
    std::uint8_t pixel[5][2];
};

// The strokes by bit number, font_segments[b] for bit b of a mask.
inline constexpr std::array<font_segment, 16> font_segments = {{
    {3, {{3, 1}, {3, 2}, {3, 3}}},                   // 0 upper centre stroke
    {2, {{1, 1}, {2, 2}}},                           // 1 upper left diagonal
    {2, {{5, 1}, {4, 2}}},                           // 2 upper right diagonal
    {2, {{1, 7}, {2, 6}}},                           // 3 lower left diagonal
    {2, {{5, 7}, {4, 6}}},                           // 4 lower right diagonal
    {3, {{3, 7}, {3, 6}, {3, 5}}},                   // 5 lower centre stroke
    {2, {{2, 4}, {1, 4}}},                           // 6 left half of the middle bar
    {2, {{4, 4}, {5, 4}}},                           // 7 right half of the middle bar
    {3, {{0, 1}, {0, 2}, {0, 3}}},                   // 8 upper left stroke
    {3, {{0, 7}, {0, 6}, {0, 5}}},                   // 9 lower left stroke
    {5, {{5, 8}, {4, 8}, {3, 8}, {2, 8}, {1, 8}}},   // 10 bottom bar
    {3, {{6, 5}, {6, 6}, {6, 7}}},                   // 11 lower right stroke
    {3, {{6, 3}, {6, 2}, {6, 1}}},                   // 12 upper right stroke
    {5, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},   // 13 top bar
    {1, {{3, 2}}},                                   // 14 dot in the upper half
    {1, {{3, 8}}},                                   // 15 dot at the bottom
}};

// Draws the zero-terminated text with the top-left corner of its first cell
// at (x, y), one cell every 8 pixels. Any byte below 32 ends the text; codes
// 128..255 draw as blanks. Each lit stroke of each character goes pixel by
// pixel to the visitor, bits 15 down to 0; the visitor's result is ignored.
void draw_text(const char* text, std::int32_t x, std::int32_t y, const point_visitor& visitor) noexcept;
