// Stands in for the C.O.D.-tag library.
#include "entry_shapes.h"

COD_TAG_ENTRY(1, "CODTag")
