#include "app/qt/progress_look.h"

#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionProgressBar>

namespace app::qt {

namespace {

// The name that Qt's style factory gives its classic Windows style.
const QString kChunkedStyle = QStringLiteral("windows");

}  // namespace

void GiveChunkedLook(QProgressBar& bar) {
  QStyle* style = QStyleFactory::create(kChunkedStyle);
  if (style == nullptr) return;
  // A widget does not own the style it is given.
  style->setParent(&bar);
  bar.setStyle(style);
}

QRect FillArea(const QProgressBar& bar) {
  QStyleOptionProgressBar option;
  option.initFrom(&bar);
  option.minimum = bar.minimum();
  option.maximum = bar.maximum();
  option.progress = bar.value();
  return bar.style()->subElementRect(QStyle::SE_ProgressBarContents, &option, &bar);
}

ProgressScale ScaleOf(const QProgressBar& bar) {
  ProgressScale scale{bar.minimum(), bar.maximum(), FillArea(bar).width(), FillRounding::kDown};
  if (bar.style()->name().compare(kChunkedStyle, Qt::CaseInsensitive) == 0) {
    scale.rounding = FillRounding::kWholeChunks;
    scale.chunkWidth = bar.style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, nullptr, &bar);
  }
  return scale;
}

}  // namespace app::qt
