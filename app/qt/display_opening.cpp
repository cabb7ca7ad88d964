#include "app/qt/display_opening.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace app::qt {

namespace {

struct HeldMessage {
  QtMsgType type;
  QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> heldMessages;
bool holding = false;
DisplayOpening::Program heldFor = DisplayOpening::kTransferWindow;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// A fatal message while the platform starts means that no platform could:
// the window cannot exist, and Qt would abort right after this returns.
void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg && holding) {
    std::fputs(NoDisplayLine(heldFor).c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(1);  // nothing half-built is torn down
  }
  if (holding) {
    heldMessages.push_back({type, text});
    return;
  }
  if (previousHandler != nullptr) previousHandler(type, context, text);
}

}  // namespace

std::string NoDisplayLine(DisplayOpening::Program program) {
  std::string reason;
  const std::string platform = Variable("QT_QPA_PLATFORM");
  const std::string x11 = Variable("DISPLAY");
  const std::string wayland = Variable("WAYLAND_DISPLAY");
  if (!platform.empty()) {
    reason = "QT_QPA_PLATFORM=" + platform + " cannot be opened";
  } else if (!x11.empty()) {
    reason = "DISPLAY=" + x11 + " cannot be opened";
  } else if (!wayland.empty()) {
    reason = "WAYLAND_DISPLAY=" + wayland + " cannot be opened, DISPLAY is not set";
  } else {
    reason = "DISPLAY is not set";
  }
  return std::string(program.name) + ": no display to open the window on (" + reason + "); " + program.alternative +
         ".\n";
}

DisplayOpening::DisplayOpening(Program program) {
  heldFor = program;
  holding = true;
  previousHandler = qInstallMessageHandler(HoldMessage);
}

void DisplayOpening::Release() {
  if (!holding) return;
  holding = false;
  qInstallMessageHandler(previousHandler);
  for (const HeldMessage& message : heldMessages) qt_message_output(message.type, QMessageLogContext(), message.text);
  heldMessages.clear();
}

DisplayOpening::~DisplayOpening() { Release(); }

}  // namespace app::qt
