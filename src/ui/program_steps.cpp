#include "ui/program_steps.h"

#include "rating/rating_engines.h"

namespace ui {

void StartRatingEngines(const std::string &ratingDir) {
  StartUSRating(ratingDir);
  StartLTLRating(ratingDir);
}

void CloseRatingEngines() {
  CloseUSRating();
  CloseLTLRating();
}

// The print dispatcher is not part of this build yet.
void CreatePrintDispatch() {}
void FreePrintDispatch() {}

}  // namespace ui
