#pragma once
// The size of one of the shipper's boxes: one BOX row of the data directory.
#include <string>
#include <string_view>

class TBoxInfo {
 public:
  // Seeks BoxNo on the BOX_NO tag. Found: takes the row and answers true.
  // Not found (or no BOX table): false, and the record stays as it was.
  bool Find(std::string_view BoxNo);

  std::string BoxNo;
  double Length = 0;
  double Width = 0;
  double Height = 0;
};
