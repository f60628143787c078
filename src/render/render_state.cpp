#include "render/render_state.h"

namespace yox {

RenderState renderState;

}  // namespace yox
