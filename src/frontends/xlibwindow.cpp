#include "frontends/xlibwindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "frontends/windowtitle.h"
#include "host/clock.h"
#include "host/sharedlibrary.h"

namespace {

struct Xlib {
  decltype(&XOpenDisplay) OpenDisplay;
  decltype(&XCloseDisplay) CloseDisplay;
  decltype(&XDefaultScreen) default_screen;  // Xlib has a macro of the name
  decltype(&XRootWindow) root_window;        // Xlib has a macro of the name
  decltype(&XDefaultVisual) default_visual;  // Xlib has a macro of the name
  decltype(&XDefaultDepth) default_depth;    // Xlib has a macro of the name
  decltype(&XDisplayWidth) display_width;    // Xlib has a macro of the name
  decltype(&XDisplayHeight) display_height;  // Xlib has a macro of the name
  decltype(&XInternAtoms) InternAtoms;
  decltype(&XCreateWindow) CreateWindow;
  decltype(&XDestroyWindow) DestroyWindow;
  decltype(&XSetWMProtocols) SetWMProtocols;
  decltype(&XSetClassHint) SetClassHint;
  decltype(&XSetWMNormalHints) SetWMNormalHints;
  decltype(&XChangeProperty) ChangeProperty;
  decltype(&XGetWindowProperty) GetWindowProperty;
  decltype(&XFree) Free;
  decltype(&XMapWindow) MapWindow;
  decltype(&XMoveResizeWindow) MoveResizeWindow;
  decltype(&XPending) Pending;
  decltype(&XNextEvent) NextEvent;
  decltype(&XLookupString) LookupString;
  decltype(&XRefreshKeyboardMapping) RefreshKeyboardMapping;
  decltype(&XSendEvent) SendEvent;
  decltype(&XCreateGC) CreateGC;
  decltype(&XFreeGC) FreeGC;
  decltype(&XCreateImage) CreateImage;
  decltype(&XPutImage) PutImage;
  decltype(&XSync) Sync;
  decltype(&XFlush) Flush;
  decltype(&XConnectionNumber) connection_number;  // Xlib has a macro of the name
};
struct Shm {
  decltype(&XShmQueryExtension) QueryExtension;
  decltype(&XShmCreateImage) CreateImage;
  decltype(&XShmAttach) Attach;
  decltype(&XShmDetach) Detach;
  decltype(&XShmPutImage) PutImage;
};
Xlib x{};
Shm shm{};
bool have_shm = false;

enum AtomIndex : std::size_t {
  kProtocols,
  kDeleteWindow,
  kPid,
  kState,
  kFullscreen,
  kFrameExtents,
  kRequestFrameExtents,
  kWorkArea,
  kSupportingCheck,
  kSupported,
  kAtomCount
};
constexpr std::array<const char*, kAtomCount> kAtomNames{"WM_PROTOCOLS",
                                                         "WM_DELETE_WINDOW",
                                                         "_NET_WM_PID",
                                                         "_NET_WM_STATE",
                                                         "_NET_WM_STATE_FULLSCREEN",
                                                         "_NET_FRAME_EXTENTS",
                                                         "_NET_REQUEST_FRAME_EXTENTS",
                                                         "_NET_WORKAREA",
                                                         "_NET_SUPPORTING_WM_CHECK",
                                                         "_NET_SUPPORTED"};
std::array<Atom, kAtomCount> atoms{};

Display* display = nullptr;
::Window root = 0;
Visual* visual = nullptr;
::Window window = 0;
GC gc = nullptr;
int width = 0, height = 0;  // the window's, as last configured
XImage* image = nullptr;
XShmSegmentInfo segment{};
std::array<long, 4> sized_for_frame{};  // the frame that the window's size allows for
bool frame_taken = false;               // the frame at the first mapping has been taken

// For the window manager to tell its frame: long where it says that it answers (the answer
// ends the wait, and a loaded machine can keep it a while), short where it does not.
constexpr int kFrameWait_ms = 2000;
constexpr int kUnpromisedFrameWait_ms = 200;
constexpr int kExposeWait_ms = 2000;  // for the window to be on the screen

bool load_libraries() {
  std::string error;
  void* x11 = open_shared_library("libX11.so.6", &error);
  if (x11 == nullptr) return false;
#define TAVIK_X(name) find_function(x11, "X" #name, &x.name, &error)
  TAVIK_X(OpenDisplay);
  TAVIK_X(CloseDisplay);
  find_function(x11, "XDefaultScreen", &x.default_screen, &error);
  find_function(x11, "XRootWindow", &x.root_window, &error);
  find_function(x11, "XDefaultVisual", &x.default_visual, &error);
  find_function(x11, "XDefaultDepth", &x.default_depth, &error);
  find_function(x11, "XDisplayWidth", &x.display_width, &error);
  find_function(x11, "XDisplayHeight", &x.display_height, &error);
  TAVIK_X(InternAtoms);
  TAVIK_X(CreateWindow);
  TAVIK_X(DestroyWindow);
  TAVIK_X(SetWMProtocols);
  TAVIK_X(SetClassHint);
  TAVIK_X(SetWMNormalHints);
  TAVIK_X(ChangeProperty);
  TAVIK_X(GetWindowProperty);
  TAVIK_X(Free);
  TAVIK_X(MapWindow);
  TAVIK_X(MoveResizeWindow);
  TAVIK_X(Pending);
  TAVIK_X(NextEvent);
  TAVIK_X(LookupString);
  TAVIK_X(RefreshKeyboardMapping);
  TAVIK_X(SendEvent);
  TAVIK_X(CreateGC);
  TAVIK_X(FreeGC);
  TAVIK_X(CreateImage);
  TAVIK_X(PutImage);
  TAVIK_X(Sync);
  TAVIK_X(Flush);
  find_function(x11, "XConnectionNumber", &x.connection_number, &error);
#undef TAVIK_X
  if (!error.empty()) return false;
  // Without the shared memory extension (a remote display) the image goes over the
  // connection.
  void* xext = open_shared_library("libXext.so.6", &error);
  if (xext != nullptr) {
    std::string shm_error;
#define TAVIK_SHM(name) find_function(xext, "XShm" #name, &shm.name, &shm_error)
    TAVIK_SHM(QueryExtension);
    TAVIK_SHM(CreateImage);
    TAVIK_SHM(Attach);
    TAVIK_SHM(Detach);
    TAVIK_SHM(PutImage);
#undef TAVIK_SHM
    have_shm = shm_error.empty();
  }
  return true;
}

// Up to count 32-bit values of a property; the number read.
int cardinals(::Window of, Atom property, long* values, int count) {
  Atom type;
  int format;
  unsigned long items, left;
  unsigned char* data = nullptr;
  if (x.GetWindowProperty(display, of, property, 0, count, False, AnyPropertyType, &type, &format,
                          &items, &left, &data) != Success ||
      data == nullptr) {
    return 0;
  }
  int read = 0;
  if (format == 32) {
    const auto* longs = reinterpret_cast<const long*>(data);
    for (; read < count && static_cast<unsigned long>(read) < items; ++read)
      values[read] = longs[read];
  }
  x.Free(data);
  return read;
}

// Waits up to timeout_ms for the next event; false when none came.
bool next_event_within(XEvent* event, int timeout_ms) {
  const int64_t end_ms = monotonic_ms() + timeout_ms;
  while (x.Pending(display) == 0) {
    const int64_t left_ms = end_ms - monotonic_ms();
    if (left_ms <= 0) return false;
    pollfd connection{x.connection_number(display), POLLIN, 0};
    ::poll(&connection, 1, static_cast<int>(left_ms));
  }
  x.NextEvent(display, event);
  return true;
}

// The frame that the window manager will put around the window (left, right, top, bottom),
// asked for before the window is mapped, so that it is sized and placed once; zeros without a
// window manager.
std::array<long, 4> frame_extents() {
  std::array<long, 4> extents{};
  long check = 0;
  if (cardinals(root, atoms[kSupportingCheck], &check, 1) == 0) return extents;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window;
  request.xclient.message_type = atoms[kRequestFrameExtents];
  request.xclient.format = 32;
  x.SendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  x.Flush(display);
  std::array<long, 512> supported{};
  const int listed = cardinals(root, atoms[kSupported], supported.data(), 512);
  const bool promised =
      std::find(supported.begin(), supported.begin() + listed,
                static_cast<long>(atoms[kRequestFrameExtents])) != supported.begin() + listed;
  const int wait_ms = promised ? kFrameWait_ms : kUnpromisedFrameWait_ms;
  const int64_t end_ms = monotonic_ms() + wait_ms;
  XEvent event;
  for (int64_t left_ms = wait_ms; left_ms > 0; left_ms = end_ms - monotonic_ms()) {
    if (!next_event_within(&event, static_cast<int>(left_ms))) break;
    if (event.type == PropertyNotify && event.xproperty.atom == atoms[kFrameExtents]) break;
  }
  cardinals(window, atoms[kFrameExtents], extents.data(), 4);
  return extents;
}

void free_image() {
  if (image == nullptr) return;
  if (segment.shmaddr != nullptr) {
    if (!window_lost) shm.Detach(display, &segment);
    ::shmdt(segment.shmaddr);
    segment = XShmSegmentInfo{};
    image->data = nullptr;  // not the heap's
  }
  XDestroyImage(image);
  image = nullptr;
}

bool make_image() {
  free_image();
  const auto w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
  if (have_shm) {
    image = shm.CreateImage(display, visual, 24, ZPixmap, nullptr, &segment, w, h);
    if (image != nullptr) {
      segment.shmid = ::shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * h,
                               IPC_CREAT | 0600);
      segment.shmaddr = segment.shmid >= 0 ? static_cast<char*>(::shmat(segment.shmid, nullptr, 0))
                                           : reinterpret_cast<char*>(-1);
      if (segment.shmaddr != reinterpret_cast<char*>(-1)) {
        image->data = segment.shmaddr;
        segment.readOnly = False;
        shm.Attach(display, &segment);
        x.Sync(display, False);
      }
      // Gone with the last detach, however the program ends.
      if (segment.shmid >= 0) ::shmctl(segment.shmid, IPC_RMID, nullptr);
      if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
        segment = XShmSegmentInfo{};
        XDestroyImage(image);
        image = nullptr;
        have_shm = false;
      }
    }
  }
  if (image == nullptr) {
    image = x.CreateImage(display, visual, 24, ZPixmap, 0, nullptr, w, h, 32, 0);
    if (image == nullptr) return false;
    image->data =
        static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * h));
    if (image->data == nullptr) {
      XDestroyImage(image);
      image = nullptr;
      return false;
    }
  }
  if (image->bits_per_pixel != 32) {
    free_image();
    return false;
  }
  return true;
}

// Sizes the window to the largest step that fits the usable area inside the given frame and
// puts the framed window in the middle of that area.
void size_for_frame(const std::array<long, 4>& frame) {
  sized_for_frame = frame;
  std::array<long, 4> usable{0, 0, x.display_width(display, x.default_screen(display)),
                             x.display_height(display, x.default_screen(display))};
  cardinals(root, atoms[kWorkArea], usable.data(), 4);
  const int frame_width = static_cast<int>(frame[0] + frame[1]);
  const int frame_height = static_cast<int>(frame[2] + frame[3]);
  const int steps = window_size_steps(static_cast<int>(usable[2]), static_cast<int>(usable[3]),
                                      frame_width, frame_height);
  width = kWindowStepWidth * steps;
  height = kWindowStepHeight * steps;
  // The frame's top left, where a window manager puts it for a window of north-west gravity.
  XSizeHints hints{};
  hints.flags = PPosition | PSize | PWinGravity;
  hints.x = static_cast<int>(usable[0]) + (static_cast<int>(usable[2]) - width - frame_width) / 2;
  hints.y = static_cast<int>(usable[1]) + (static_cast<int>(usable[3]) - height - frame_height) / 2;
  hints.width = width;
  hints.height = height;
  hints.win_gravity = NorthWestGravity;
  x.SetWMNormalHints(display, window, &hints);
  x.MoveResizeWindow(display, window, hints.x, hints.y, static_cast<unsigned>(width),
                     static_cast<unsigned>(height));
}

// When the window manager first maps the window, it has framed it: where that frame is not the
// one the window was sized for (a manager that answered the request late, or not at all), the
// window is sized and placed again, once; without that the manager shrinks a window that does
// not fit inside its frame, and the picture is drawn into an odd size. The frame told before
// the mapping is not taken: a manager may tell it more than once while it frames the window.
void take_frame() {
  if (frame_taken) return;
  frame_taken = true;
  std::array<long, 4> frame{};
  if (cardinals(window, atoms[kFrameExtents], frame.data(), 4) == 4 && frame != sized_for_frame)
    size_for_frame(frame);
}

bool xlib_open(const std::string& title) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0;
  attributes.event_mask =
      KeyPressMask | ExposureMask | StructureNotifyMask | PropertyChangeMask | FocusChangeMask;
  window = x.CreateWindow(display, root, 0, 0, 2 * kWindowStepWidth, 2 * kWindowStepHeight, 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask,
                          &attributes);
  if (window == 0) return false;
  XClassHint class_hint{const_cast<char*>("tavik"), const_cast<char*>("tavik")};
  x.SetClassHint(display, window, &class_hint);
  Atom delete_window = atoms[kDeleteWindow];
  x.SetWMProtocols(display, window, &delete_window, 1);
  const long pid = ::getpid();
  x.ChangeProperty(display, window, atoms[kPid], XA_CARDINAL, 32, PropModeReplace,
                   reinterpret_cast<const unsigned char*>(&pid), 1);
  write_x11_window_title(display, window, title);

  frame_taken = false;
  size_for_frame(frame_extents());
  gc = x.CreateGC(display, window, 0, nullptr);
  x.MapWindow(display, window);
  // Drawn once it is on the screen; a size the window manager gives on the way is taken.
  XEvent event;
  const int64_t end_ms = monotonic_ms() + kExposeWait_ms;
  for (int64_t left_ms = kExposeWait_ms; left_ms > 0; left_ms = end_ms - monotonic_ms()) {
    if (!next_event_within(&event, static_cast<int>(left_ms))) break;
    if (event.type == ConfigureNotify && event.xconfigure.window == window) {
      width = event.xconfigure.width;
      height = event.xconfigure.height;
    }
    if (event.type == MapNotify && event.xmap.window == window) take_frame();
    if (event.type == Expose && event.xexpose.count == 0) break;
  }
  return true;
}

bool xlib_pixels(WindowPixels* pixels, bool* fresh) {
  *fresh = image == nullptr || image->width != width || image->height != height;
  if (*fresh && !make_image()) return false;
  pixels->pixels = reinterpret_cast<uint32_t*>(image->data);
  pixels->width = image->width;
  pixels->height = image->height;
  pixels->pitch_words = static_cast<std::size_t>(image->bytes_per_line) / sizeof(uint32_t);
  return true;
}

void xlib_show() {
  if (image == nullptr) return;
  const auto w = static_cast<unsigned>(image->width), h = static_cast<unsigned>(image->height);
  if (segment.shmaddr != nullptr) {
    shm.PutImage(display, window, gc, image, 0, 0, 0, 0, w, h, False);
  } else {
    x.PutImage(display, window, gc, image, 0, 0, 0, 0, w, h);
  }
  // The server has read the image before it is drawn into again.
  x.Sync(display, False);
}

void toggle_fullscreen() {
  XEvent toggle{};
  toggle.xclient.type = ClientMessage;
  toggle.xclient.window = window;
  toggle.xclient.message_type = atoms[kState];
  toggle.xclient.format = 32;
  toggle.xclient.data.l[0] = 2;  // _NET_WM_STATE_TOGGLE
  toggle.xclient.data.l[1] = static_cast<long>(atoms[kFullscreen]);
  toggle.xclient.data.l[3] = 1;  // from an application
  x.SendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &toggle);
  x.Flush(display);
}

bool xlib_next_event(WindowEvent* out) {
  XEvent event;
  while (!window_lost && x.Pending(display) > 0) {
    x.NextEvent(display, &event);
    switch (event.type) {
      case KeyPress: {
        char typed[8];
        KeySym symbol = NoSymbol;
        const int count = x.LookupString(&event.xkey, typed, sizeof typed, &symbol, nullptr);
        if (IsModifierKey(symbol) || symbol == XK_Mode_switch || symbol == XK_Num_Lock) break;
        if ((symbol == XK_Return || symbol == XK_KP_Enter) && (event.xkey.state & Mod1Mask)) {
          toggle_fullscreen();
          break;
        }
        out->kind = WindowEventKind::kKey;
        out->key = count > 0 ? static_cast<uint8_t>(typed[0]) : 0;
        out->escape = symbol == XK_Escape;
        return true;
      }
      case ClientMessage:
        if (event.xclient.message_type == atoms[kProtocols] &&
            static_cast<Atom>(event.xclient.data.l[0]) == atoms[kDeleteWindow]) {
          out->kind = WindowEventKind::kClosed;
          return true;
        }
        break;
      case Expose:
        if (event.xexpose.count != 0) break;
        out->kind = WindowEventKind::kExposed;
        return true;
      case ConfigureNotify:
        if (event.xconfigure.window != window ||
            (event.xconfigure.width == width && event.xconfigure.height == height)) {
          break;
        }
        width = event.xconfigure.width;
        height = event.xconfigure.height;
        out->kind = WindowEventKind::kResized;
        return true;
      case DestroyNotify:  // another program destroyed it
        if (event.xdestroywindow.window != window) break;
        window_lost = true;
        out->kind = WindowEventKind::kClosed;
        return true;
      case MappingNotify:
        x.RefreshKeyboardMapping(&event.xmapping);
        break;
      case MapNotify:
        if (event.xmap.window == window) take_frame();
        break;
      default:
        break;
    }
  }
  return false;
}

int xlib_descriptor() {
  return x.connection_number(display);
}

void xlib_close() {
  free_image();
  if (!window_lost) {
    if (gc != nullptr) x.FreeGC(display, gc);
    if (window != 0) x.DestroyWindow(display, window);
    x.Flush(display);
  }
  gc = nullptr;
  window = 0;
  width = height = 0;
}

void xlib_quit() {
  if (display != nullptr && !window_lost) x.CloseDisplay(display);
  display = nullptr;
}

void* xlib_box_parent() {
  return nullptr;
}

}  // namespace

bool start_xlib_window_system(std::string* reason) {
  if (display != nullptr) return true;
  if (!load_libraries()) {
    *reason = "libX11 could not be loaded";
    return false;
  }
  prepare_window_titles();
  display = x.OpenDisplay(nullptr);
  if (display == nullptr) {
    *reason = "the X server cannot be reached";
    return false;
  }
  const int screen = x.default_screen(display);
  visual = x.default_visual(display, screen);
  if (x.default_depth(display, screen) != 24 || visual->c_class != TrueColor ||
      visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
    x.CloseDisplay(display);
    display = nullptr;
    *reason = "the screen is not 24-bit true colour";
    return false;
  }
  root = x.root_window(display, screen);
  // Shared memory only with a server on this machine: a remote one refuses to attach it.
  const char* name = std::getenv("DISPLAY");
  const bool local = name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
  have_shm = have_shm && local && shm.QueryExtension(display);
  x.InternAtoms(display, const_cast<char**>(kAtomNames.data()), static_cast<int>(kAtomCount), False,
                atoms.data());
  survive_display_loss();
  return true;
}

const WindowSystem xlib_window_system{.open = xlib_open,
                                      .pixels = xlib_pixels,
                                      .show = xlib_show,
                                      .next_event = xlib_next_event,
                                      .descriptor = xlib_descriptor,
                                      .close = xlib_close,
                                      .quit = xlib_quit,
                                      .box_parent = xlib_box_parent};
