/* Key to pixels in the real window for bench/compare/board_nudge.sh: clicks the point given in
   the window's content area (a sticky note, to select it), then presses Shift+Right and
   Shift+Left in turn and times each from the key event to the first change of the pixels
   around the note on the screen. With "wheel" after the count it clicks nothing and turns the
   wheel over the point a step down and a step up in turn instead, which pans the board.
   Prints the median with the spread. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int cmp(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
  if (argc != 6 && !(argc == 7 && strcmp(argv[6], "wheel") == 0)) {
    fprintf(stderr, "usage: board_keys WINDOW X Y CONTENT_W PRESSES [wheel]\n");
    return 2;
  }
  const int wheel = argc == 7;
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  Window win = (Window)strtoul(argv[1], NULL, 0), child;
  int cx = atoi(argv[2]), cy = atoi(argv[3]), cw = atoi(argv[4]), presses = atoi(argv[5]);
  XWindowAttributes wa;
  XGetWindowAttributes(d, win, &wa);
  int ax, ay;
  XTranslateCoordinates(d, win, DefaultRootWindow(d), 0, 0, &ax, &ay, &child);
  /* The content area is the bottom cw x 860 of the window, right of the sidebar. */
  int x = ax + (wa.width - cw) + cx, y = ay + (wa.height - 860) + cy;
  XTestFakeMotionEvent(d, -1, x, y, 0);
  if (!wheel) {
    XTestFakeButtonEvent(d, 1, True, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
  }
  XFlush(d);
  usleep(800 * 1000);
  const int r = 40;
  KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
  double* times = calloc((size_t)presses, sizeof(double));
  int got = 0;
  for (int i = 0; i < presses; ++i) {
    XImage* before = XGetImage(d, DefaultRootWindow(d), x - r, y - r, 2 * r, 2 * r, AllPlanes, ZPixmap);
    KeyCode key = XKeysymToKeycode(d, i % 2 ? XK_Left : XK_Right);
    double t0 = now_ms();
    if (wheel) {
      XTestFakeButtonEvent(d, i % 2 ? 4 : 5, True, 0);
      XTestFakeButtonEvent(d, i % 2 ? 4 : 5, False, 0);
    } else {
      XTestFakeKeyEvent(d, shift, True, 0);
      XTestFakeKeyEvent(d, key, True, 0);
      XTestFakeKeyEvent(d, key, False, 0);
      XTestFakeKeyEvent(d, shift, False, 0);
    }
    XFlush(d);
    double t = -1;
    while (now_ms() - t0 < 2000) {
      XImage* after = XGetImage(d, DefaultRootWindow(d), x - r, y - r, 2 * r, 2 * r, AllPlanes, ZPixmap);
      int differ = memcmp(before->data, after->data, (size_t)(before->bytes_per_line * before->height)) != 0;
      XDestroyImage(after);
      if (differ) {
        t = now_ms() - t0;
        break;
      }
    }
    XDestroyImage(before);
    if (t >= 0) times[got++] = t;
    usleep(150 * 1000);
  }
  if (got == 0) {
    fprintf(stderr, "the window never changed\n");
    return 1;
  }
  qsort(times, (size_t)got, sizeof(double), cmp);
  printf("  %s to pixels: median %.1f ms   min %.1f   max %.1f   (%d of %d presses)\n", wheel ? "wheel" : "key",
         times[got / 2], times[0], times[got - 1], got, presses);
  return 0;
}
