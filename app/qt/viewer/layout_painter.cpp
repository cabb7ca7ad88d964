#include "app/qt/viewer/layout_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QString>
#include <QVector>

namespace app::qt {

namespace {

// As the SVG document: sans-serif, 12 pixels, the title 16.
constexpr int kTextPixels = 12;
constexpr int kTitlePixels = 16;
// The SVG puts a vertical tick's label this far below the tick's line.
constexpr double kYLabelDrop = 4;

QFont FontOf(int pixels) {
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  return font;
}

void DrawText(QPainter& painter, const plot::TextItem& item) {
  if (item.text.empty()) return;
  const QString text = QString::fromStdString(item.text);
  const double width = QFontMetricsF(painter.font()).horizontalAdvance(text);
  double shift = 0;
  if (item.anchor == plot::Anchor::kMiddle) shift = -width / 2;
  if (item.anchor == plot::Anchor::kEnd) shift = -width;
  painter.save();
  painter.translate(item.x, item.y);
  if (item.vertical) painter.rotate(-90);
  painter.drawText(QPointF(shift, 0), text);
  painter.restore();
}

}  // namespace

QColor ToQColor(const plot::Colour& colour) { return QColor(colour.red, colour.green, colour.blue); }

void PaintLayout(QPainter& painter, const plot::PlotLayout& layout) {
  const plot::PixelRect& plot = layout.plot;
  const QRectF plotRect(plot.left, plot.top, plot.width, plot.height);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(QRectF(0, 0, layout.width, layout.height), ToQColor(plot::kBackgroundColour));
  painter.setFont(FontOf(kTextPixels));

  QPen pen(ToQColor(plot::kGridColour), 0);
  for (const plot::AxisTick& tick : layout.xTicks) {
    painter.setPen(pen);
    painter.drawLine(QPointF(tick.pixel, plot.top), QPointF(tick.pixel, plot.Bottom()));
  }
  for (const plot::AxisTick& tick : layout.yTicks) {
    painter.setPen(pen);
    painter.drawLine(QPointF(plot.left, tick.pixel), QPointF(plot.Right(), tick.pixel));
  }
  if (layout.zeroLineY) {
    painter.setPen(QPen(ToQColor(plot::kZeroLineColour), 0));
    painter.drawLine(QPointF(plot.left, *layout.zeroLineY), QPointF(plot.Right(), *layout.zeroLineY));
  }

  // Every sample, one pixel wide and not smoothed: an oscilloscope's trace,
  // and its pixels lie exactly where the layout put them.
  painter.save();
  painter.setClipRect(plotRect);
  QVector<QPointF> points;
  for (const plot::ChannelLine& channel : layout.channels) {
    points.resize(static_cast<qsizetype>(channel.points.size()));
    for (std::size_t i = 0; i < channel.points.size(); ++i)
      points[static_cast<qsizetype>(i)] = QPointF(channel.points[i].x, channel.points[i].y);
    painter.setPen(QPen(ToQColor(channel.colour), 0));
    painter.drawPolyline(points.constData(), static_cast<int>(points.size()));
  }
  painter.restore();

  painter.setPen(QPen(ToQColor(plot::kFrameColour), 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(plotRect);
  for (const plot::AxisTick& tick : layout.xTicks)
    DrawText(painter, {tick.pixel, layout.xLabelY, tick.label, plot::Anchor::kMiddle, false});
  for (const plot::AxisTick& tick : layout.yTicks)
    DrawText(painter, {layout.yLabelX, tick.pixel + kYLabelDrop, tick.label, plot::Anchor::kEnd, false});

  for (const plot::LegendEntry& entry : layout.legend) {
    painter.fillRect(QRectF(entry.swatch.left, entry.swatch.top, entry.swatch.width, entry.swatch.height),
                     ToQColor(entry.colour));
    painter.setPen(ToQColor(plot::kFrameColour));
    DrawText(painter, entry.label);
  }
  DrawText(painter, layout.xTitle);
  DrawText(painter, layout.yTitle);
  painter.setFont(FontOf(kTitlePixels));
  DrawText(painter, layout.title);
  painter.setFont(FontOf(kTextPixels));
  painter.setPen(ToQColor(plot::kNoticeColour));
  DrawText(painter, layout.notice);
  painter.restore();
}

}  // namespace app::qt
