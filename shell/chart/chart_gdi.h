// The chart's layout drawn with GDI: into any device context (the Win32
// program's population window) and into a picture in memory (the Windows
// runner's PNG file). Texts are UTF-8 in the layout, UTF-16 at GDI.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "shell/chart/chart_layout.h"

// Text widths in dc's sans-serif face; dc must outlive the measure.
[[nodiscard]] chart_measure chart_gdi_measure(HDC dc);

// Draws the layout on dc from (0, 0); dc's state is left as it was.
void chart_gdi_draw(HDC dc, const chart_layout& layout);

// Lays out rows (at least one) over width x height and draws them on dc,
// reusing layout's room.
void chart_gdi_chart(HDC dc, chart_layout& layout, int width, int height, const std::vector<stats_row>& rows,
                     const std::string& title);
