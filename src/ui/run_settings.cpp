/*
 * Gives the in-memory settings their starting values.
 */
#include "ui/run_settings.h"

namespace ui {

MemoryRunSettings::MemoryRunSettings() {
  // Lists each enumerator, since the getters use operator[], which would quietly insert false for
  // a missing one.
  bools = {{BoolSetting::TrackOut, true},           {BoolSetting::AutoPrint, true},
           {BoolSetting::SaveErrors, true},         {BoolSetting::OverwriteOrder, false},
           {BoolSetting::UseMailListSrvLvl, false}, {BoolSetting::UseMailListBillOpt, false},
           {BoolSetting::UseMailListRefOpt, false}, {BoolSetting::KelvadraTotalWeight, false}};
  strings = {{StringSetting::ImportPath, ""}, {StringSetting::TrackOutPath, ""}};
}

}  // namespace ui
