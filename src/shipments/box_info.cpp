/*
 * Looks a box up by number and copies its row into the object, touching the members only after the
 * seek has succeeded.
 */
#include "shipments/box_info.h"

#include "shipments/shipment_rows.h"
#include "shipments/shipment_settings.h"

bool TBoxInfo::Find(std::string_view BoxNo) {
  const std::string path = shipments::CurrentRecordSettings().DataDir + "\\BOX";
  shipments::OpenTable box(path, "BOX_NO");
  if (d4seek(box.get(), BoxNo) != r4success) return false;
  this->BoxNo = fetch(box.get(), "box_no");
  Length = dfetch(box.get(), "length");
  Width = dfetch(box.get(), "width");
  Height = dfetch(box.get(), "height");
  return true;
}
