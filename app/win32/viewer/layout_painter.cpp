#include "app/win32/viewer/layout_painter.h"

#include <cmath>
#include <vector>

#include "app/win32/wide_text.h"

namespace app::win32 {

namespace {

// The SVG document's colours and sizes, so that both pictures agree.
constexpr COLORREF kGridColour = RGB(0xd8, 0xd8, 0xd8);
constexpr COLORREF kFrameColour = RGB(0, 0, 0);
constexpr COLORREF kZeroColour = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kNoticeColour = RGB(0xa0, 0, 0);
constexpr int kTextPixels = 12;
constexpr int kTitlePixels = 16;

int Pixel(double value) { return static_cast<int>(std::lround(value)); }

COLORREF ColourOf(const plot::Colour& colour) { return RGB(colour.red, colour.green, colour.blue); }

// Every pixel in [x1, x2] x [y1, y2], ends included, as the SVG's lines of
// width one cover them.
void Line(HDC dc, double x1, double y1, double x2, double y2, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, Pixel(x1), Pixel(y1), nullptr);
  LineTo(dc, Pixel(x2), Pixel(y2));
  SetPixelV(dc, Pixel(x2), Pixel(y2), colour);
  SelectObject(dc, old);
  DeleteObject(pen);
}

HFONT MakeFont(int pixels, bool vertical) {
  return CreateFontW(-pixels, 0, vertical ? 900 : 0, vertical ? 900 : 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, L"Arial");
}

void Text(HDC dc, const plot::TextItem& item, int pixels = kTextPixels, COLORREF colour = RGB(0, 0, 0)) {
  if (item.text.empty()) return;
  HFONT font = MakeFont(pixels, item.vertical);
  HGDIOBJ old = SelectObject(dc, font);
  UINT align = TA_BASELINE | TA_NOUPDATECP;
  switch (item.anchor) {
    case plot::Anchor::kStart: align |= TA_LEFT; break;
    case plot::Anchor::kMiddle: align |= TA_CENTER; break;
    case plot::Anchor::kEnd: align |= TA_RIGHT; break;
  }
  SetTextAlign(dc, align);
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  const std::wstring text = Wide(item.text);
  TextOutW(dc, Pixel(item.x), Pixel(item.y), text.c_str(), static_cast<int>(text.size()));
  SelectObject(dc, old);
  DeleteObject(font);
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

}  // namespace

void PaintLayout(HDC dc, const plot::PlotLayout& layout) {
  Fill(dc, RECT{0, 0, layout.width, layout.height}, RGB(0xff, 0xff, 0xff));
  const plot::PixelRect& plot = layout.plot;
  for (const plot::AxisTick& tick : layout.xTicks) {
    Line(dc, tick.pixel, plot.top, tick.pixel, plot.Bottom(), kGridColour);
    Text(dc, {tick.pixel, layout.xLabelY, tick.label, plot::Anchor::kMiddle, false});
  }
  for (const plot::AxisTick& tick : layout.yTicks) {
    Line(dc, plot.left, tick.pixel, plot.Right(), tick.pixel, kGridColour);
    Text(dc, {layout.yLabelX, tick.pixel + 4, tick.label, plot::Anchor::kEnd, false});
  }
  if (layout.zeroLineY) Line(dc, plot.left, *layout.zeroLineY, plot.Right(), *layout.zeroLineY, kZeroColour);

  // The traces stay inside the frame, as the SVG clips them.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, Pixel(plot.left), Pixel(plot.top), Pixel(plot.Right()) + 1, Pixel(plot.Bottom()) + 1);
  std::vector<POINT> points;
  for (const plot::ChannelLine& channel : layout.channels) {
    points.clear();
    points.reserve(channel.points.size());
    for (const plot::PixelPoint& point : channel.points) points.push_back({Pixel(point.x), Pixel(point.y)});
    if (points.empty()) continue;
    HPEN pen = CreatePen(PS_SOLID, 1, ColourOf(channel.colour));
    HGDIOBJ old = SelectObject(dc, pen);
    Polyline(dc, points.data(), static_cast<int>(points.size()));
    // Polyline leaves out its very last pixel; a lone point is a pixel too.
    SetPixelV(dc, points.back().x, points.back().y, ColourOf(channel.colour));
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  RestoreDC(dc, saved);

  Line(dc, plot.left, plot.top, plot.Right(), plot.top, kFrameColour);
  Line(dc, plot.Right(), plot.top, plot.Right(), plot.Bottom(), kFrameColour);
  Line(dc, plot.left, plot.Bottom(), plot.Right(), plot.Bottom(), kFrameColour);
  Line(dc, plot.left, plot.top, plot.left, plot.Bottom(), kFrameColour);

  for (const plot::LegendEntry& entry : layout.legend) {
    Fill(dc,
         RECT{Pixel(entry.swatch.left), Pixel(entry.swatch.top), Pixel(entry.swatch.Right()),
              Pixel(entry.swatch.Bottom())},
         ColourOf(entry.colour));
    Text(dc, entry.label);
  }
  Text(dc, layout.xTitle);
  Text(dc, layout.yTitle);
  Text(dc, layout.title, kTitlePixels);
  Text(dc, layout.notice, kTextPixels, kNoticeColour);
}

void PaintRefusal(HDC dc, const RECT& area, const std::string& text) {
  Fill(dc, area, RGB(0xff, 0xff, 0xff));
  HFONT font = MakeFont(kTitlePixels, false);
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, kNoticeColour);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  RECT box{area.left + 40, area.top + 40, area.right - 40, area.bottom - 40};
  std::wstring wide = Wide(text);
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &box, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteObject(font);
}

}  // namespace app::win32
