// Key to pixels in a real window: presses a key through XTest and times the moment the window's
// pixels first change, for any X program. Built and run by key_to_pixels.sh.
//
//   key_to_pixels WINDOW band           presses x, then BackSpace, and prints the rows "top bottom"
//                                       of the block of rows where the most pixels changed (the
//                                       typed line, not a status line or a tool bar button)
//   key_to_pixels WINDOW TOP BOTTOM N   N samples, alternately x and BackSpace, each a key pressed
//                                       after the window has been still for a while; prints one
//                                       time in milliseconds a line
//
// A change counts when more than kMinPixels pixels of the band differ from the picture before the
// key: typing at the start of a long line moves the whole line, while a blinking caret changes
// only the few pixels of its own bar.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { kMinPixels = 120 };

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static XImage* grab(Display* d, Window w, int top, int bottom, int width) {
  return XGetImage(d, w, 0, top, (unsigned)width, (unsigned)(bottom - top), AllPlanes, ZPixmap);
}

// How many pixels differ between two pictures of the same rectangle.
static long differing(XImage* a, XImage* b) {
  long n = 0;
  if (a->bits_per_pixel == 32 && b->bits_per_pixel == 32 && a->bytes_per_line == b->bytes_per_line) {
    for (int y = 0; y < a->height; ++y) {
      const uint32_t* p = (const uint32_t*)(a->data + (size_t)y * a->bytes_per_line);
      const uint32_t* q = (const uint32_t*)(b->data + (size_t)y * b->bytes_per_line);
      if (memcmp(p, q, (size_t)a->width * 4) == 0) continue;
      for (int x = 0; x < a->width; ++x) n += (p[x] & 0xFFFFFF) != (q[x] & 0xFFFFFF);
    }
    return n;
  }
  for (int y = 0; y < a->height; ++y)
    for (int x = 0; x < a->width; ++x)
      if (XGetPixel(a, x, y) != XGetPixel(b, x, y)) ++n;
  return n;
}

static void press(Display* d, KeySym sym) {
  KeyCode code = XKeysymToKeycode(d, sym);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XFlush(d);
}

// Waits until the band has not changed for `quiet_ms`; the picture then.
static XImage* still(Display* d, Window w, int top, int bottom, int width, int quiet_ms) {
  XImage* ref = grab(d, w, top, bottom, width);
  double since = now_ms();
  while (now_ms() - since < quiet_ms) {
    usleep(5000);
    XImage* img = grab(d, w, top, bottom, width);
    if (differing(ref, img) > 0) {
      XDestroyImage(ref);
      ref = img;
      since = now_ms();
    } else {
      XDestroyImage(img);
    }
  }
  return ref;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: key_to_pixels WINDOW band | WINDOW TOP BOTTOM N\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "no display\n");
    return 1;
  }
  Window w = (Window)strtoul(argv[1], NULL, 0);
  XWindowAttributes at;
  if (!XGetWindowAttributes(d, w, &at)) return 1;
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XSync(d, False);
  if (strcmp(argv[2], "band") == 0) {
    XImage* before = still(d, w, 0, at.height, at.width, 300);
    press(d, XK_x);
    usleep(600000);
    XImage* after = grab(d, w, 0, at.height, at.width);
    press(d, XK_BackSpace);
    // Blocks of changed rows less than 16 rows apart; the one with the most changed pixels.
    int top = -1, bottom = -1, block_top = -1, block_bottom = -1;
    long most = 0, pixels = 0;
    for (int y = 0; y <= at.height; ++y) {
      int changed = 0;
      if (y < at.height)
        for (int x = 0; x < at.width; ++x) changed += XGetPixel(before, x, y) != XGetPixel(after, x, y);
      if (changed && (block_top < 0 || y - block_bottom < 16)) {
        if (block_top < 0) block_top = y;
        block_bottom = y + 1;
        pixels += changed;
        continue;
      }
      if (block_top >= 0 && (changed || y - block_bottom >= 16 || y == at.height)) {
        if (pixels > most) most = pixels, top = block_top, bottom = block_bottom;
        block_top = changed ? y : -1;
        block_bottom = y + 1;
        pixels = changed;
      }
    }
    printf("%d %d\n", top, bottom);
    return top < 0;
  }
  if (argc < 5) return 2;
  const int top = atoi(argv[2]), bottom = atoi(argv[3]), n = atoi(argv[4]);
  srand(7);
  for (int i = 0; i < n; ++i) {
    // A still window, then a pause of 150 to 350 ms before the key, as between a person's keys.
    XImage* ref = still(d, w, top, bottom, at.width, 150 + rand() % 200);
    const double t0 = now_ms();
    press(d, i % 2 == 0 ? XK_x : XK_BackSpace);
    double t1 = -1;
    while (now_ms() - t0 < 2000) {
      XImage* img = grab(d, w, top, bottom, at.width);
      const long changed = differing(ref, img);
      XDestroyImage(img);
      if (changed > kMinPixels) {
        t1 = now_ms();
        break;
      }
    }
    XDestroyImage(ref);
    printf("%.2f\n", t1 < 0 ? -1.0 : t1 - t0);
    fflush(stdout);
  }
  XCloseDisplay(d);
  return 0;
}
