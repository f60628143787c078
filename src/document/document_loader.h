// Reading one document file whole into one movable memory block.
#pragma once

#include "document/document_state.h"

namespace yox {

void askDocumentName();
void loadDocument();
void releaseDocument();

}  // namespace yox
