// The pallet limits of EF_COUNTRY: the smaller of Canada's and the
// destination's, in the current units.
#include <algorithm>
#include <string>

#include "config/settings.h"
#include "platform/utility.h"
#include "rating/weights.h"

namespace {


// The members point into the TPalletLimits given to CurrentUnits, so a write through them changes
// that object and they must not outlive it.
struct LimitsOfUnits {
  double *Length, *Width, *Height, *Weight;
};

// Both unit systems sit side by side in TPalletLimits; callers work through the returned pointers
// and leave the other four fields alone.
LimitsOfUnits CurrentUnits(TPalletLimits &l) {
  if (InstallationIsMetric()) return {&l.MetricLength, &l.MetricWidth, &l.MetricHeight, &l.MetricWeight};
  return {&l.ImperialLength, &l.ImperialWidth, &l.ImperialHeight, &l.ImperialWeight};
}

// One limit as the check walks them: weight, height, width, length.
struct LimitRow {
  const char *Field;  // the name the caller is given
  const char *Text;
  bool IsWeight;
};

// The row order must match the limit and value arrays in CheckPalletLimits, which are indexed
// together with it.
constexpr LimitRow kLimitRows[] = {
    {"Weight", "Pallet Weight may not exceed %s %s", true},
    {"Height", "Pallet Height may not exceed %s %s", false},
    {"Width", "Pallet Width may not exceed %s %s", false},
    {"Length", "Pallet Length may not exceed %s %s", false},
};

// Each text needs two %s, number first and unit second: with one missing, find gives npos and
// replace throws. The weight row with "1000.00" and "KGS" gives "Pallet Weight may not exceed
// 1000.00 KGS".
std::string Fill(const char *text, const std::string &number, const char *unit) {
  std::string out = text;
  out.replace(out.find("%s"), 2, number);
  out.replace(out.find("%s"), 2, unit);
  return out;
}

}  // namespace

void ReadPalletLimits(DATA4 Table, std::string_view Country, TPalletLimits &Limits) {
  const LimitsOfUnits limits = CurrentUnits(Limits);
  *limits.Length = *limits.Width = *limits.Height = *limits.Weight = 0;
  const std::string prefix = InstallationIsMetric() ? "M_" : "I_";
  if (d4seek(Table, "CA") == r4success) {
    *limits.Length = dfetch(Table, prefix + "LENGTH");
    *limits.Width = dfetch(Table, prefix + "WIDTH");
    *limits.Height = dfetch(Table, prefix + "HEIGHT");
    *limits.Weight = dfetch(Table, prefix + "WGT");
  }
  // A destination without a row leaves Canada's limits standing. With a Canadian weight of 1000
  // and a destination weight of 800 the result is 800; without a CA row the limits start at 0, so
  // a positive destination value cannot raise them.
  if (d4seek(Table, Country) == r4success) {
    auto lower = [&](double *limit, const char *field) { *limit = std::min(*limit, dfetch(Table, prefix + field)); };
    lower(limits.Length, "LENGTH");
    lower(limits.Width, "WIDTH");
    lower(limits.Height, "HEIGHT");
    lower(limits.Weight, "WGT");
  }
}

void CheckPalletLimits(std::string_view Country, std::string &FieldName, std::string &Message, double Length,
                       double Width, double Height, double Weight) {
  FieldName.clear();
  Message.clear();
  if (!SystemSettings) return;
  TPalletLimits all;
  DATA4 t = mOpen(CodeBaseHandle, SystemSettings->RatingDir + "\\EF_COUNTRY", "CODE");
  ReadPalletLimits(t, Country, all);
  d4close(t);
  const LimitsOfUnits limits = CurrentUnits(all);
  const double limit[] = {*limits.Weight, *limits.Height, *limits.Width, *limits.Length};
  const double value[] = {Weight, Height, Width, Length};
  for (double l : limit)
    if (!(l > 0)) return;  // an unknown limit turns the check off
  const bool metric = InstallationIsMetric();
  for (size_t i = 0; i < std::size(kLimitRows); ++i) {
    // A value equal to its limit passes, and so does NaN, since its comparison is false.
    if (!(value[i] > limit[i])) continue;
    const LimitRow &row = kLimitRows[i];
    const char *unit = row.IsWeight ? (metric ? "KGS" : "LBS") : (metric ? "CM" : "IN");
    if (!Message.empty()) Message += "\r\n";
    Message += Fill(row.Text, util::FormatFixed(limit[i], 2), unit);
    // Each exceeded row overwrites the name while Message gathers a line per row. With weight and
    // length both over, Message has two lines and FieldName is "Length".
    FieldName = row.Field;
  }
}
