#include "app/qt/viewer/followed_file.h"

#include <QFileInfo>

namespace app::qt {

namespace {

// Long enough to take a rename and its folder's change together, short
// enough that the new picture seems to come with the file.
constexpr int kQuietMilliseconds = 60;

}  // namespace

FollowedFile::FollowedFile(QObject* parent) : QObject(parent) {
  settle_.setSingleShot(true);
  settle_.setInterval(kQuietMilliseconds);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FollowedFile::Settle);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FollowedFile::Settle);
  connect(&settle_, &QTimer::timeout, this, [this] {
    WatchAgain();
    Q_EMIT Touched();
  });
}

void FollowedFile::Follow(const QString& path) {
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  settle_.stop();
  path_ = QFileInfo(path).absoluteFilePath();
  WatchAgain();
}

void FollowedFile::Settle() { settle_.start(); }

void FollowedFile::WatchAgain() {
  if (path_.isEmpty()) return;
  const QString folder = QFileInfo(path_).absolutePath();
  if (!watcher_.directories().contains(folder) && QFileInfo(folder).isDir()) watcher_.addPath(folder);
  // The watch may still name the path while it holds the replaced file,
  // whose link count alone changed: it is always put on the file there now.
  if (watcher_.files().contains(path_)) watcher_.removePath(path_);
  if (QFileInfo::exists(path_)) watcher_.addPath(path_);
}

}  // namespace app::qt
