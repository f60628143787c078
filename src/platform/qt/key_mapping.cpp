#include "platform/qt/key_mapping.h"

#include <Qt>
#include <array>
#include <utility>

#include "platform/messages.h"

namespace platform::qt {

namespace {

using win16::WPARAM;

constexpr std::array<std::pair<int, WPARAM>, 20> NAMED_KEYS = {{
    {Qt::Key_Backspace, win16::VK_BACK},  {Qt::Key_Tab, win16::VK_TAB},
    {Qt::Key_Backtab, win16::VK_TAB},     {Qt::Key_Return, win16::VK_RETURN},
    {Qt::Key_Enter, win16::VK_RETURN},    {Qt::Key_Shift, win16::VK_SHIFT},
    {Qt::Key_Control, win16::VK_CONTROL}, {Qt::Key_Alt, win16::VK_MENU},
    {Qt::Key_Escape, win16::VK_ESCAPE},   {Qt::Key_Space, win16::VK_SPACE},
    {Qt::Key_PageUp, win16::VK_PRIOR},    {Qt::Key_PageDown, win16::VK_NEXT},
    {Qt::Key_End, win16::VK_END},         {Qt::Key_Home, win16::VK_HOME},
    {Qt::Key_Left, win16::VK_LEFT},       {Qt::Key_Up, win16::VK_UP},
    {Qt::Key_Right, win16::VK_RIGHT},     {Qt::Key_Down, win16::VK_DOWN},
    {Qt::Key_Insert, win16::VK_INSERT},   {Qt::Key_Delete, win16::VK_DELETE},
}};

// The platform knew function keys up to F16.
constexpr int FUNCTION_KEYS = 16;

}  // namespace

std::optional<WPARAM> virtualKeyOf(int qtKey) {
  for (const auto& [key, vk] : NAMED_KEYS) {
    if (key == qtKey) return vk;
  }
  // Letters and digits: Qt's codes are the upper-case ASCII codes, which
  // are the platform's codes as well.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) ||
      (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
    return static_cast<WPARAM>(qtKey);
  }
  if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + FUNCTION_KEYS) {
    return static_cast<WPARAM>(win16::VK_F1 + (qtKey - Qt::Key_F1));
  }
  return std::nullopt;
}

}  // namespace platform::qt
