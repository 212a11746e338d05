// The chart's layout drawn with GDI. GDI draws on whole pixels: a point is
// rounded to the nearest, a line one pixel wide at a pixel's middle lies on
// that pixel. Texts are placed by their ink as the layout asks, from the
// font's own glyph boxes.
#include "shell/chart/chart_gdi.h"

#include <algorithm>
#include <cmath>

#include "shell/common/windows_text.h"

namespace {

COLORREF colour_ref(chart_colour c) {
    auto byte = [](double v) { return static_cast<BYTE>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return RGB(byte(c.red), byte(c.green), byte(c.blue));
}

int pixel(double v) { return static_cast<int>(std::lround(v)); }

// The chart's sans-serif face at an em size of size pixels, turned by
// tenths of a degree anticlockwise; smoothed in grey, so that the runner's
// picture does not depend on the screen's settings.
HFONT make_font(double size, int tenths) {
    return CreateFontW(-pixel(size), 0, tenths, tenths, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Arial");
}

// Selects a font into dc for as long as it lives.
struct selected_font {
    HDC dc;
    HFONT font;
    HGDIOBJ old;
    selected_font(HDC d, double size, int tenths) : dc(d), font(make_font(size, tenths)) {
        old = font ? SelectObject(dc, font) : nullptr;
    }
    ~selected_font() {
        if (old) SelectObject(dc, old);
        if (font) DeleteObject(font);
    }
    selected_font(const selected_font&) = delete;
    selected_font& operator=(const selected_font&) = delete;
};

double advance(void* context, const char* text, double size) {
    auto dc = static_cast<HDC>(context);
    selected_font font(dc, size, 0);
    const std::wstring wide = wide_text(text);
    SIZE extent{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
    return extent.cx;
}

// The ink of a text in dc's font, from the pen's start on the baseline, as
// cairo gives it: the box's left and top (y grows downwards) and its size.
struct ink_box {
    double left, top, width, height;
};

ink_box ink_of(HDC dc, const std::wstring& text) {
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    double pen = 0, left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (wchar_t c : text) {
        GLYPHMETRICS glyph{};
        if (GetGlyphOutlineW(dc, c, GGO_METRICS, &glyph, 0, nullptr, &identity) == GDI_ERROR) continue;
        if (c != L' ') {
            const double l = pen + glyph.gmptGlyphOrigin.x, t = -static_cast<double>(glyph.gmptGlyphOrigin.y);
            left = std::min(left, l);
            right = std::max(right, l + glyph.gmBlackBoxX);
            top = std::min(top, t);
            bottom = std::max(bottom, t + glyph.gmBlackBoxY);
        }
        pen += glyph.gmCellIncX;
    }
    if (left > right) {  // no glyph boxes: the pen's box from the font's ascent
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        return {0, -static_cast<double>(metrics.tmAscent), static_cast<double>(extent.cx),
                static_cast<double>(metrics.tmAscent)};
    }
    return {left, top, right - left, bottom - top};
}

void draw_text(HDC dc, const chart_item& item, const chart_text& t) {
    std::wstring wide;
    try {
        wide = wide_text(t.text);
    } catch (...) {
        return;
    }
    ink_box ink{};
    {
        selected_font font(dc, t.size, 0);
        ink = ink_of(dc, wide);
    }
    // Where the pen starts on the baseline, before any turn.
    const double u = -ink.width * t.align_x - ink.left, v = -ink.height * t.align_y - ink.top;
    selected_font font(dc, t.size, t.upright ? 900 : 0);
    SetTextColor(dc, colour_ref(item.colour));
    // Turned a quarter anticlockwise, the text's x runs up the screen and its y to the right.
    const double x = t.upright ? t.x + v : t.x + u, y = t.upright ? t.y - u : t.y + v;
    TextOutW(dc, pixel(x), pixel(y), wide.c_str(), static_cast<int>(wide.size()));
}

HPEN make_pen(const chart_item& item) {
    const bool dashed = item.dash_on > 0;
    if (item.line_width <= 1 && !dashed) return CreatePen(PS_SOLID, 1, colour_ref(item.colour));
    LOGBRUSH brush{BS_SOLID, colour_ref(item.colour), 0};
    const DWORD caps = item.round_caps ? PS_ENDCAP_ROUND : PS_ENDCAP_FLAT;
    const DWORD dashes[2] = {static_cast<DWORD>(std::max(1, pixel(item.dash_on))),
                             static_cast<DWORD>(std::max(1, pixel(item.dash_off)))};
    return ExtCreatePen(PS_GEOMETRIC | (dashed ? PS_USERSTYLE : PS_SOLID) | caps | PS_JOIN_MITER,
                        static_cast<DWORD>(std::max(1, pixel(item.line_width))), &brush, dashed ? 2 : 0,
                        dashed ? dashes : nullptr);
}

// GDI fills without transparency: a see-through area takes its colour mixed
// with the white behind the chart, as it shows where nothing else lies under it.
void draw_area(HDC dc, const chart_layout& layout, const chart_item& item, std::vector<POINT>& points) {
    points.clear();
    for (std::uint32_t i = 0; i < item.count; ++i) points.push_back({pixel(layout.points[item.first + i].x),
                                                                     pixel(layout.points[item.first + i].y)});
    const double a = std::clamp(item.opacity, 0.0, 1.0);
    const chart_colour shown{1 - a + a * item.colour.red, 1 - a + a * item.colour.green, 1 - a + a * item.colour.blue};
    HBRUSH brush = CreateSolidBrush(colour_ref(shown));
    if (!brush) return;
    HGDIOBJ old_brush = SelectObject(dc, brush);
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, points.data(), static_cast<int>(points.size()));
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(brush);
}

// A point of a line: one pixel wide, the pixel it lies in; wider, the nearest corner.
POINT point_of(const chart_item& item, chart_point p) {
    if (item.line_width <= 1)
        return {static_cast<LONG>(std::floor(p.x)), static_cast<LONG>(std::floor(p.y))};
    return {pixel(p.x), pixel(p.y)};
}

void draw_line(HDC dc, const chart_layout& layout, const chart_item& item, std::vector<POINT>& points) {
    points.clear();
    for (std::uint32_t i = 0; i < item.count; ++i) points.push_back(point_of(item, layout.points[item.first + i]));
    if (points.size() == 1) points.push_back({points[0].x + 1, points[0].y});  // a dot
    // GDI leaves out a thin line's last pixel; the layout's line ends on it.
    if (item.line_width <= 1) {
        POINT& last = points.back();
        const POINT& before = points[points.size() - 2];
        last.x += last.x > before.x ? 1 : last.x < before.x ? -1 : 0;
        last.y += last.y > before.y ? 1 : last.y < before.y ? -1 : 0;
    }
    HPEN pen = make_pen(item);
    if (!pen) return;
    HGDIOBJ old = SelectObject(dc, pen);
    Polyline(dc, points.data(), static_cast<int>(points.size()));
    SelectObject(dc, old);
    DeleteObject(pen);
}

void draw_item(HDC dc, const chart_layout& layout, const chart_item& item, std::vector<POINT>& points) {
    switch (item.shape) {
        case chart_shape::fill: {
            const RECT r{pixel(item.box.left), pixel(item.box.top), pixel(item.box.left + item.box.width),
                         pixel(item.box.top + item.box.height)};
            if (HBRUSH brush = CreateSolidBrush(colour_ref(item.colour))) {
                FillRect(dc, &r, brush);
                DeleteObject(brush);
            }
            break;
        }
        case chart_shape::frame: {
            // The frame's edges run through pixel middles: the pixels they cover.
            const int left = static_cast<int>(std::floor(item.box.left)), top = static_cast<int>(std::floor(item.box.top));
            const int right = static_cast<int>(std::floor(item.box.left + item.box.width));
            const int bottom = static_cast<int>(std::floor(item.box.top + item.box.height));
            HPEN pen = make_pen(item);
            if (!pen) break;
            HGDIOBJ old_pen = SelectObject(dc, pen);
            HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, left, top, right + 1, bottom + 1);
            SelectObject(dc, old_brush);
            SelectObject(dc, old_pen);
            DeleteObject(pen);
            break;
        }
        case chart_shape::line: draw_line(dc, layout, item, points); break;
        case chart_shape::text: draw_text(dc, item, layout.texts[item.text]); break;
        case chart_shape::area: draw_area(dc, layout, item, points); break;
    }
}

}  // namespace

chart_measure chart_gdi_measure(HDC dc) { return {advance, dc}; }

void chart_gdi_draw(HDC dc, const chart_layout& layout) {
    const int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_BASELINE | TA_NOUPDATECP);
    std::vector<POINT> points;
    std::int32_t clip = -1;
    for (const chart_item& item : layout.items) {
        if (item.clip != clip) {
            if (clip >= 0) RestoreDC(dc, -1);
            clip = item.clip;
            if (clip >= 0) {
                const chart_box& box = layout.clips[static_cast<std::size_t>(clip)];
                SaveDC(dc);
                IntersectClipRect(dc, pixel(box.left), pixel(box.top), pixel(box.left + box.width),
                                  pixel(box.top + box.height));
            }
        }
        try {
            draw_item(dc, layout, item, points);
        } catch (...) {
            break;  // no memory for a line's points: the rest is left out
        }
    }
    RestoreDC(dc, saved);
}

void chart_gdi_chart(HDC dc, chart_layout& layout, int width, int height, const std::vector<stats_row>& rows,
                     const std::string& title) {
    chart_lay_out(layout, width, height, rows, title, chart_gdi_measure(dc));
    chart_gdi_draw(dc, layout);
}
