#pragma once
// The application's connection to the X server; null on any other platform (offscreen,
// Wayland) or before the application exists.

struct xcb_connection_t;

xcb_connection_t *X11Connection();
