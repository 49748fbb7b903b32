#pragma once
// Saving and loading shipments, in one include.
#include "shipments/shipment_loader.h"
#include "shipments/shipment_writer.h"
