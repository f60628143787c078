// Everything the renderer keeps from call to call, in one record, so that a
// fresh record is a fresh process; and the names the program knows them by.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "render/page_reach.h"
#include "render/text_style.h"

namespace yox {

struct RenderState {
  TextStyle baseStyle{};
  TextStyle currentStyle{};
  win16::RECT pageRect{};
  // The document bytes while renderPage holds the block locked.
  const std::uint8_t* doc = nullptr;
  // How far the last page drawn reached.
  PageReach lastPage{};
};
extern RenderState renderState;

// The look of plain document text, fixed after initStyles.
inline TextStyle& baseStyle = renderState.baseStyle;
// The working copy that tags change and line ends set back.
inline TextStyle& currentStyle = renderState.currentStyle;
// The client area while a page is drawn; its right value is the right limit.
inline win16::RECT& pageRect = renderState.pageRect;

}  // namespace yox
