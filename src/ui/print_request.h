#pragma once
// A print request of the order completion, handed to the print dispatcher:
// the dispatcher's two skip flags are set for the request and reset after it.
#include "orders/order_complete_steps.h"

class TPrintDispatch;

namespace ui {

void PrintRequest(TPrintDispatch &dispatch, const TPrintRequest &request);

}  // namespace ui
