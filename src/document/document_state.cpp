#include "document/document_state.h"

namespace yox {

DocumentState documentState;

}  // namespace yox
