// Shrinks a window to nothing through the Win32 API, as a drag of its frame would, prints the
// client size it keeps ("width height", in pixels) and gives it its size back: the minimum size
// of a window under wine, which does not pass it on to the X window.
// Usage: window_limits TITLE
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_limits TITLE\n");
    return 2;
  }
  // Sizes in the window's own pixels, not scaled for a program that knows of no scale.
  SetProcessDPIAware();
  HWND window = FindWindowA(nullptr, argv[1]);
  if (window == nullptr) {
    std::fprintf(stderr, "window_limits: no window titled %s\n", argv[1]);
    return 1;
  }
  RECT before{};
  GetWindowRect(window, &before);
  constexpr UINT FLAGS = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  // The window's own minimum applies to every resize, one asked for by another program too.
  SetWindowPos(window, nullptr, 0, 0, 1, 1, FLAGS);
  RECT client{};
  GetClientRect(window, &client);
  SetWindowPos(window, nullptr, 0, 0, before.right - before.left, before.bottom - before.top,
               FLAGS);
  std::printf("%ld %ld\n", client.right - client.left, client.bottom - client.top);
  return 0;
}
