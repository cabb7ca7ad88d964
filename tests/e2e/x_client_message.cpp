// What a window manager asks of a top-level window, for the end-to-end
// tests, as the Extended Window Manager Hints and the ICCCM describe it:
//   x_client_message ping WINDOW TIMEOUT_MS
//     sends _NET_WM_PING and waits for the window's client to send it back
//     to the root window; prints how many milliseconds that took. Exit code
//     0 when answered in time, 1 when not.
//   x_client_message close WINDOW
//     sends WM_DELETE_WINDOW, as a window manager's close button or Alt+F4
//     does.
// WINDOW is a number as xdotool prints it. Exit code 2 for bad usage or no
// display.
#include <X11/Xlib.h>
#include <sys/select.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

XClientMessageEvent ProtocolMessage(Display* display, Window window, const char* protocol, long stamp) {
  XClientMessageEvent message{};
  message.type = ClientMessage;
  message.window = window;
  message.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  message.format = 32;
  message.data.l[0] = static_cast<long>(XInternAtom(display, protocol, False));
  message.data.l[1] = stamp;
  message.data.l[2] = static_cast<long>(window);
  return message;
}

void Send(Display* display, Window to, long mask, XClientMessageEvent message) {
  XEvent event{};
  event.xclient = message;
  XSendEvent(display, to, False, mask, &event);
  XFlush(display);
}

// Waits for the ping's answer: the same message, sent to the root window.
bool WaitForPong(Display* display, const XClientMessageEvent& ping, Clock::time_point deadline) {
  const Window root = DefaultRootWindow(display);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != ClientMessage || event.xclient.window != root) continue;
      const XClientMessageEvent& answer = event.xclient;
      if (answer.message_type == ping.message_type && answer.data.l[0] == ping.data.l[0] &&
          answer.data.l[1] == ping.data.l[1] && answer.data.l[2] == ping.data.l[2])
        return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(ConnectionNumber(display), &readable);
    timeval wait{static_cast<time_t>(left / 1000000), static_cast<suseconds_t>(left % 1000000)};
    select(ConnectionNumber(display) + 1, &readable, nullptr, nullptr, &wait);
  }
}

int Usage() {
  std::fprintf(stderr, "usage: x_client_message ping WINDOW TIMEOUT_MS | x_client_message close WINDOW\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  const Window window = std::strtoul(argv[2], nullptr, 0);
  if (!((command == "ping" && argc == 4) || (command == "close" && argc == 3)) || window == 0) return Usage();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x_client_message: cannot open the display\n");
    return 2;
  }
  int code = 0;
  if (command == "close") {
    Send(display, window, NoEventMask, ProtocolMessage(display, window, "WM_DELETE_WINDOW", CurrentTime));
  } else {
    // The answer goes to the root window, for the window manager, which
    // redirects its substructure; Qt's answer goes to those who select its
    // structure too, as another client may.
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask | SubstructureNotifyMask);
    const long stamp = static_cast<long>(Clock::now().time_since_epoch().count() & 0x7fffffff);
    const XClientMessageEvent ping = ProtocolMessage(display, window, "_NET_WM_PING", stamp);
    const auto sent = Clock::now();
    Send(display, window, NoEventMask, ping);
    const bool answered = WaitForPong(display, ping, sent + std::chrono::milliseconds(std::atol(argv[3])));
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
    std::printf("%lld\n", static_cast<long long>(tookMs));
    code = answered ? 0 : 1;
  }
  XCloseDisplay(display);
  return code;
}
