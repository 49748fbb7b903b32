/*
 * Constructing an EngineInstallation exports the journal's path in the environment, points the
 * program folder at the engine libraries and starts the parcel and the LTL engine over the
 * installation's rating folder. The destructor closes both and takes the two settings back. In
 * between, a test empties the journal with ForgetJournal before the step it checks and reads the
 * calls of that step with Lines.
 */
#pragma once
// The rating installation with both engine stand-ins started from the
// build's program folder, and their call journal.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/host_path.h"
#include "rating/rating_engines.h"
#include "rating/rating_test_host.h"
#include "support/temp_dir.h"

namespace rating_test {

// The journal's lines, optionally only those of one routine (the second field).
inline std::vector<std::string> JournalLines(const std::string &path, const std::string &routine = "") {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    // A line without any tab gives npos + 1 = 0, so its first field is compared;
    // "Quenby\tCheckIndexes" has no second tab and gives the rest, "CheckIndexes".
    const size_t start = line.find('\t') + 1;
    const std::string name = line.substr(start, line.find('\t', start) - start);
    if (routine.empty() || name == routine) lines.push_back(line);
  }
  return lines;
}

class EngineInstallation : public Installation {
 public:
  explicit EngineInstallation(const std::vector<IniSetting> &settings = {}, bool metric = false,
                              const std::string &programDir = ORDERS_BINARY_DIR "/bin")
      : Installation(settings, metric) {
    ::setenv("ORDERS_RATING_JOURNAL", journal_.c_str(), 1);
    // Needed before the two starts, which already load from this folder and write their first
    // journal lines.
    platform::SetProgramDirForTests(programDir);
    StartUSRating(Rating() + "/");
    StartLTLRating(Rating() + "/");
  }
  ~EngineInstallation() {
    CloseUSRating();
    CloseLTLRating();
    platform::SetProgramDirForTests("");
    ::unsetenv("ORDERS_RATING_JOURNAL");
  }
  const std::string &Journal() const { return journal_; }
  std::vector<std::string> Lines(const std::string &routine = "") const { return JournalLines(journal_, routine); }
  void ForgetJournal() const { WriteFile(journal_, ""); }

 private:
  TempDir dir_;
  std::string journal_ = dir_ / "rating-journal.txt";
};

}  // namespace rating_test
