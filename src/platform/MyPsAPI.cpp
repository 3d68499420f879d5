/*
 * Talks to the X server over Qt's xcb connection to find, measure, activate and list top-level
 * windows. FindProgramWindow collects the viewable windows whose executable matches a name,
 * measures each again and picks the largest; ActivateProgramWindow can then ask the window manager
 * to bring it forward. DesktopWindows instead walks the root's children, which under a reparenting
 * window manager are frames rather than the programs' own windows. Queries wait for their replies,
 * and a window can vanish between two of them, so a null reply is handled as an ordinary outcome.
 */
#include "MyPsAPI.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QFileInfo>
#include <QGuiApplication>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include "platform/X11Connection.h"

namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they are released with free.
// A null reply is fine, as unique_ptr does not call its deleter for null.
template <class T> using TReply = std::unique_ptr<T, decltype(&std::free)>;
template <class T> TReply<T> Reply(T *R) {
  return TReply<T>(R, &std::free);
}

xcb_atom_t Atom(xcb_connection_t *C, const char *Name) {
  // The 1 asks for an existing atom only. A name that no client has registered gives XCB_ATOM_NONE
  // instead of creating it, which callers read as "not supported here".
  const auto R =
      Reply(xcb_intern_atom_reply(C, xcb_intern_atom(C, 1, uint16_t(strlen(Name)), Name), nullptr));
  return R ? R->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t RootWindow(xcb_connection_t *C) {
  const xcb_screen_iterator_t It = xcb_setup_roots_iterator(xcb_get_setup(C));
  return It.rem > 0 ? It.data->root : 0;
}

// The window manager's client list; the root's children when no window manager keeps one.
std::vector<xcb_window_t> TopLevelWindows(xcb_connection_t *C, xcb_window_t Root) {
  std::vector<xcb_window_t> L;
  const xcb_atom_t ClientList = Atom(C, "_NET_CLIENT_LIST");
  if (ClientList != XCB_ATOM_NONE) {
    // The length is counted in 32-bit units, so up to 65536 window ids are fetched.
    const auto R = Reply(xcb_get_property_reply(
        C, xcb_get_property(C, 0, Root, ClientList, XCB_ATOM_WINDOW, 0, 1 << 16), nullptr));
    if (R && R->type == XCB_ATOM_WINDOW && R->format == 32) {
      const auto *W = static_cast<const xcb_window_t *>(xcb_get_property_value(R.get()));
      // The value length is in bytes and an id takes four of them: 12 bytes are three windows. A
      // list that is present but empty is returned as it is, without falling back to the tree.
      L.assign(W, W + xcb_get_property_value_length(R.get()) / 4);
      return L;
    }
  }
  const auto Tree = Reply(xcb_query_tree_reply(C, xcb_query_tree(C, Root), nullptr));
  if (Tree) {
    const xcb_window_t *W = xcb_query_tree_children(Tree.get());
    L.assign(W, W + xcb_query_tree_children_length(Tree.get()));
  }
  return L;
}

// Returns -1 when the window carries no usable process id; GetProcessModuleName answers that with
// an empty name.
int64_t WindowPid(xcb_connection_t *C, xcb_window_t W, xcb_atom_t PidAtom) {
  const auto R =
      Reply(xcb_get_property_reply(C, xcb_get_property(C, 0, W, PidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
  if (!R || R->format != 32 || xcb_get_property_value_length(R.get()) < 4)
    return -1;
  return *static_cast<const uint32_t *>(xcb_get_property_value(R.get()));
}

bool IsViewable(xcb_connection_t *C, xcb_window_t W) {
  const auto R = Reply(xcb_get_window_attributes_reply(C, xcb_get_window_attributes(C, W), nullptr));
  // Viewable means that the window and all its ancestors are mapped, so an unmapped window, as
  // minimized ones often are, does not count.
  return R && R->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

bool LoadPsapi() {
  return X11Connection() != nullptr;
}

QString GetProcessModuleName(int64_t ProcessId) {
  if (ProcessId <= 0)
    return QString();
  // The link is read without opening the executable. A process that has ended, or whose link may
  // not be read, gives an empty target.
  const QString Target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(ProcessId)).symLinkTarget();
  return Target.isEmpty() ? QString() : QFileInfo(Target).fileName();
}

TWindowHandle PickLargestWindow(const std::vector<TFoundWindow> &Windows) {
  TWindowHandle Best = 0;
  int64_t BestArea = 0;
  for (const TFoundWindow &W : Windows)
    if (W.Exists && W.Area > BestArea) {
      Best = W.Window;
      BestArea = W.Area;
    }
  return Best;
}

std::vector<TWindowHandle> CollectProgramWindows(const QString &Name) {
  std::vector<TWindowHandle> Found;
  xcb_connection_t *C = X11Connection();
  const QString Searched = Name.toUpper();
  // An empty search text is turned away here because every name contains it, and each viewable
  // window would match.
  if (!C || Searched.isEmpty())
    return Found;
  const xcb_atom_t PidAtom = Atom(C, "_NET_WM_PID");
  for (const xcb_window_t W : TopLevelWindows(C, RootWindow(C))) {
    if (!IsViewable(C, W))
      continue;
    const int64_t Pid = PidAtom == XCB_ATOM_NONE ? -1 : WindowPid(C, W, PidAtom);
    // A window without a process id has an empty name, which cannot contain the non-empty search
    // text, so it drops out here.
    if (GetProcessModuleName(Pid).toUpper().contains(Searched))
      Found.push_back(W);
  }
  return Found;
}

TWindowHandle FindProgramWindow(const QString &Name) {
  xcb_connection_t *C = X11Connection();
  if (!C)
    return 0;
  std::vector<TFoundWindow> Measured;
  for (const TWindowHandle W : CollectProgramWindows(Name)) {
    const auto G = Reply(xcb_get_geometry_reply(C, xcb_get_geometry(C, W), nullptr));
    // The cast comes before the product because both sides are 16-bit and would multiply as int:
    // 65535 x 65535 is 4294836225, beyond a 32-bit int. A window gone since it was collected is
    // kept with Exists false, and PickLargestWindow passes over it.
    Measured.push_back({W, G != nullptr, G ? int64_t(G->width) * G->height : 0});
  }
  return PickLargestWindow(Measured);
}

bool ActivateProgramWindow(TWindowHandle Window) {
  xcb_connection_t *C = X11Connection();
  const xcb_atom_t Active = C ? Atom(C, "_NET_ACTIVE_WINDOW") : xcb_atom_t(XCB_ATOM_NONE);
  if (!C || !Window || Active == XCB_ATOM_NONE)
    return false;
  xcb_client_message_event_t E{};
  E.response_type = XCB_CLIENT_MESSAGE;
  E.format = 32;
  // The event names the window to activate but is sent to the root below, where the window manager
  // listens through the two substructure masks.
  E.window = Window;
  E.type = Active;
  E.data.data32[0] = 1; // from an application
  E.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(C, 0, RootWindow(C),
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char *>(&E));
  // Without the flush the request could stay in xcb's output buffer. True then means that the
  // request was sent, not that the window became active.
  xcb_flush(C);
  return true;
}

namespace {

// The child of the root that holds W (its window manager frame); W itself when it is one.
xcb_window_t TopLevelOf(xcb_connection_t *C, xcb_window_t Root, xcb_window_t W) {
  // Climbs from parent to parent, one server round trip a step: for a client inside a frame, the
  // second step finds the root as parent and returns the frame. The root itself, window 0, a
  // vanished window or more than 64 levels give 0.
  for (int Depth = 0; W && W != Root && Depth < 64; ++Depth) {
    const auto T = Reply(xcb_query_tree_reply(C, xcb_query_tree(C, W), nullptr));
    if (!T)
      return 0;
    if (T->parent == Root)
      return W;
    W = T->parent;
  }
  return 0;
}

xcb_window_t ActiveWindow(xcb_connection_t *C, xcb_window_t Root) {
  const xcb_atom_t Active = Atom(C, "_NET_ACTIVE_WINDOW");
  if (Active != XCB_ATOM_NONE) {
    const auto R =
        Reply(xcb_get_property_reply(C, xcb_get_property(C, 0, Root, Active, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // The property can exist and hold 0 when no window is active; the input focus is asked then
    // too.
    if (R && R->format == 32 && xcb_get_property_value_length(R.get()) >= 4)
      if (const xcb_window_t W = *static_cast<const xcb_window_t *>(xcb_get_property_value(R.get())))
        return W;
  }
  const auto F = Reply(xcb_get_input_focus_reply(C, xcb_get_input_focus(C), nullptr));
  // The focus values 0 (none) and 1 (pointer root) are not window ids, so only larger values
  // count.
  return F && F->focus > XCB_INPUT_FOCUS_POINTER_ROOT ? F->focus : 0;
}

QList<QRect> ShapeOf(xcb_connection_t *C, xcb_window_t W, const QRect &Bounds) {
  const auto Q = Reply(xcb_shape_query_extents_reply(C, xcb_shape_query_extents(C, W), nullptr));
  // An empty list stands for a plain rectangular window, which spares the second request.
  if (!Q || !Q->bounding_shaped)
    return {};
  const auto R = Reply(xcb_shape_get_rectangles_reply(
      C, xcb_shape_get_rectangles(C, W, XCB_SHAPE_SK_BOUNDING), nullptr));
  QList<QRect> L;
  if (!R)
    return L;
  const xcb_rectangle_t *Rects = xcb_shape_get_rectangles_rectangles(R.get());
  for (int I = 0, N = xcb_shape_get_rectangles_rectangles_length(R.get()); I < N; ++I)
    L << QRect(Rects[I].x, Rects[I].y, Rects[I].width, Rects[I].height).intersected(QRect(QPoint(), Bounds.size()));
  return L;
}

} // namespace

std::vector<TDesktopWindow> DesktopWindows(const std::vector<TWindowHandle> &Skip) {
  std::vector<TDesktopWindow> L;
  xcb_connection_t *C = X11Connection();
  if (!C)
    return L;
  const xcb_window_t Root = RootWindow(C);
  const auto Tree = Reply(xcb_query_tree_reply(C, xcb_query_tree(C, Root), nullptr));
  if (!Tree)
    return L;
  // The active window is usually a client inside a frame, so it is raised to its root child to be
  // comparable with the children walked below. The skipped windows are treated the same way; a 0
  // among them matches no child.
  const xcb_window_t Active = TopLevelOf(C, Root, ActiveWindow(C, Root));
  std::vector<xcb_window_t> Skipped;
  for (const TWindowHandle W : Skip)
    Skipped.push_back(TopLevelOf(C, Root, W));
  const xcb_window_t *Children = xcb_query_tree_children(Tree.get());
  // The tree lists bottom to top.
  for (int I = xcb_query_tree_children_length(Tree.get()) - 1; I >= 0; --I) {
    const xcb_window_t W = Children[I];
    if (std::find(Skipped.begin(), Skipped.end(), W) != Skipped.end())
      continue;
    const auto A = Reply(xcb_get_window_attributes_reply(C, xcb_get_window_attributes(C, W), nullptr));
    // Input-only windows can be mapped but never show anything, so they are left out.
    if (!A || A->map_state != XCB_MAP_STATE_VIEWABLE || A->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
      continue;
    const auto G = Reply(xcb_get_geometry_reply(C, xcb_get_geometry(C, W), nullptr));
    if (!G || G->width == 0 || G->height == 0)
      continue;
    TDesktopWindow D;
    D.Window = W;
    // X reports the size without the border, which lies on both sides: width 100 with border 2
    // covers 104 pixels. The position is already the border's outer corner.
    D.Bounds = QRect(G->x, G->y, G->width + 2 * G->border_width, G->height + 2 * G->border_width);
    D.Shape = ShapeOf(C, W, D.Bounds);
    D.Active = W == Active;
    L.push_back(D);
  }
  return L;
}
