/*
 * Opens its own X connection, announces a drag to the target window and then answers what the
 * target sends back until the drop is finished or eight seconds pass. The order is fixed: own the
 * selection, enter, position, wait for acceptance, drop, hand over the list when asked. One event
 * loop drives the last steps, so the call blocks its thread meanwhile.
 */
#pragma once
// Drops files on a window the way a file manager does, speaking the XDND protocol as the drag
// source: xdotool cannot drag files.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// Drops `uris` (file:// addresses) at (x, y) of `target`'s top-level window; false with a reason
// when the window did not take them.
inline bool xdnd_drop(const std::string& display, unsigned long target, int x, int y,
                      const std::vector<std::string>& uris, std::string& why) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) {
    why = "no display";
    return false;
  }
  const Window root = DefaultRootWindow(dpy);
  // Never mapped: it owns the selection and is the address the target replies to.
  const Window src = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
  auto atom = [&](const char* n) { return XInternAtom(dpy, n, False); };
  const Atom selection = atom("XdndSelection"), uri_list = atom("text/uri-list"), copy = atom("XdndActionCopy");
  std::string list;
  for (const std::string& u : uris) list += u + "\r\n";
  // Ownership comes before the first message, because the target fetches the list by asking the
  // selection's owner.
  XSetSelectionOwner(dpy, selection, src, CurrentTime);

  auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = atom(type);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(src);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(dpy, target, False, NoEventMask, &e);
    XFlush(dpy);
  };
  // The position message wants root coordinates, packed with x in the high 16 bits and y in the
  // low 16: (700, 500) becomes 45875700.
  int rx = 0, ry = 0;
  Window child;
  XTranslateCoordinates(dpy, target, root, x, y, &rx, &ry, &child);

  // The top byte carries protocol version 5. Bit 0 stays clear, which says that the types offered
  // are all in this message.
  send("XdndEnter", 5L << 24, static_cast<long>(uri_list), 0, 0);
  send("XdndPosition", 0, (static_cast<long>(rx) << 16) | ry, CurrentTime, static_cast<long>(copy));
  bool accepted = false, dropped = false, finished = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  while (!finished && std::chrono::steady_clock::now() < end) {
    // XNextEvent would block past the deadline, so it is called only when an event is waiting.
    if (!XPending(dpy)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    XEvent e;
    XNextEvent(dpy, &e);
    if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus")) {
      accepted = (e.xclient.data.l[1] & 1) != 0;
      // A target may send several status messages; `dropped` keeps the drop to one.
      if (accepted && !dropped) {
        send("XdndDrop", 0, CurrentTime, 0, 0);
        dropped = true;
      }
    } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
      finished = true;
    } else if (e.type == SelectionRequest) {
      // The target asks for the list: write it on its window and say so.
      const XSelectionRequestEvent& r = e.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.time = r.time;
      // None tells the requestor that the conversion was refused; it stays so for any type but the
      // URI list.
      reply.xselection.property = None;
      if (r.target == uri_list) {
        XChangeProperty(dpy, r.requestor, r.property, uri_list, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
        reply.xselection.property = r.property;
      }
      XSendEvent(dpy, r.requestor, False, NoEventMask, &reply);
      XFlush(dpy);
    }
  }
  if (!accepted) why = "the window did not accept the drag";
  else if (!finished) why = "the drop was not finished";
  XDestroyWindow(dpy, src);
  XCloseDisplay(dpy);
  return accepted && finished;
}

}  // namespace e2e
