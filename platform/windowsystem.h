// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the program's windows reach the screen. Every window is painted with
// Qt's raster engine and none uses OpenGL, yet on X11 Qt loads the system's
// OpenGL driver (and its shader compiler) as the first window is made: up to
// a fifth of a second of the start on the window's thread, while the first
// frame is being built beside it. Elsewhere nothing changes.
class WindowSystem
{
public:
    // Leaves OpenGL unloaded; a choice of OpenGL integration the user made in
    // the environment (QT_XCB_GL_INTEGRATION) is kept. Call before the
    // QApplication is made.
    static void paintWithoutOpenGL();
};
