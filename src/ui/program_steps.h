#pragma once
// Program-wide steps whose real work belongs to other parts of the system.
// Each is one named function so that the part that provides it is wired in
// at exactly one place.
#include <string>

namespace ui {

// The parcel and LTL rating engines, started when the order form is created
// and closed when it is destroyed.
void StartRatingEngines(const std::string &ratingDir);
void CloseRatingEngines();

// The one print dispatcher, created after the settings object and freed before
// it. Creation installs the machine's printer list and makes the order
// completion's print step print through the dispatcher; freeing takes both back.
void CreatePrintDispatch();
void FreePrintDispatch();

// A run starts. With auto-print on and a printing library that failed to load,
// the load errors are shown (and logged) in one notice that the run does not
// wait on, since nothing will print.
void RunStarting(bool autoPrint);

}  // namespace ui
