// The file a window shows, watched for a new version. A transfer writes a
// temporary file and renames it over the old one: the watch on the old
// file ends there, so the path is watched again, and its folder too, to see
// a removed file come back.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace app::qt {

class FollowedFile : public QObject {
  Q_OBJECT

 public:
  explicit FollowedFile(QObject* parent = nullptr);

  // Follows `path` from now on, in place of any other file.
  void Follow(const QString& path);
  const QString& Path() const { return path_; }

 Q_SIGNALS:
  // The file or its folder changed; sent once things have been quiet for a
  // moment, so that a rename and the writes around it make one signal.
  void Touched();

 private:
  void Settle();
  void WatchAgain();

  QFileSystemWatcher watcher_;
  QTimer settle_;
  QString path_;
};

}  // namespace app::qt
