// Stands in for the consolidated-clearance printing library.
#include "entry_shapes.h"

CHILD_LABEL_ENTRY(1, "ChildLabel")
FREIGHT_DOCUMENT_ENTRY(5, "FreightDocument")
EXPORT_DECLARATION_ENTRY(19, "ExportDeclaration")
