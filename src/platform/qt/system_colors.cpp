#include "platform/qt/system_colors.h"

#include <array>
#include <utility>

#include "platform/user.h"

namespace platform::qt {

namespace {

struct Role {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

// By index: scroll bar, desktop, active caption, inactive caption, menu,
// window, window frame, menu text, window text, caption text, active
// border, inactive border, application workspace, highlight, highlighted
// text, button face, button shadow, grey text, button text, inactive
// caption text, button highlight.
constexpr std::array<Role, 21> ROLES = {{
    {QPalette::Active, QPalette::Mid},
    {QPalette::Active, QPalette::Window},
    {QPalette::Active, QPalette::Highlight},
    {QPalette::Inactive, QPalette::Mid},
    {QPalette::Active, QPalette::Window},
    {QPalette::Active, QPalette::Base},
    {QPalette::Active, QPalette::Shadow},
    {QPalette::Active, QPalette::WindowText},
    {QPalette::Active, QPalette::Text},
    {QPalette::Active, QPalette::HighlightedText},
    {QPalette::Active, QPalette::Button},
    {QPalette::Inactive, QPalette::Button},
    {QPalette::Active, QPalette::Dark},
    {QPalette::Active, QPalette::Highlight},
    {QPalette::Active, QPalette::HighlightedText},
    {QPalette::Active, QPalette::Button},
    {QPalette::Active, QPalette::Dark},
    {QPalette::Disabled, QPalette::Text},
    {QPalette::Active, QPalette::ButtonText},
    {QPalette::Inactive, QPalette::WindowText},
    {QPalette::Active, QPalette::Light},
}};
static_assert(win16::COLOR_WINDOW == 5 && win16::COLOR_WINDOWTEXT == 8);

}  // namespace

win16::COLORREF systemColor(const QPalette& palette, int index) {
  if (index < 0 || index >= static_cast<int>(ROLES.size())) return 0;
  const Role& r = ROLES[static_cast<std::size_t>(index)];
  const QColor c = palette.color(r.group, r.role);
  return win16::RGB(static_cast<win16::BYTE>(c.red()),
                    static_cast<win16::BYTE>(c.green()),
                    static_cast<win16::BYTE>(c.blue()));
}

}  // namespace platform::qt
