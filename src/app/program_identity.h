// Who the two programs are to the desktop and to the files they write: what
// the programs hand to the hosts that they make, since a host knows no
// program of its own.
#pragma once

#include <string_view>

namespace yox::app {

// The name of the viewer's desktop entry, also its application id on
// Wayland (data/org.yoxview.Viewer.desktop).
inline constexpr std::string_view DESKTOP_ID = "org.yoxview.Viewer";

// The viewer, as the page in a browser names it once it has ended.
inline constexpr std::string_view VIEWER_NAME = "yoxview";

// The renderer, as the viewer points to it and its PDF files name it.
inline constexpr std::string_view RENDERER_NAME = "yoxrender";

// The viewer's window icon: the bytes of data/icons/yoxview-32.xpm, which
// the build copies into the program (the icon theme installs the same image).
std::string_view viewerIconImage();

}  // namespace yox::app
