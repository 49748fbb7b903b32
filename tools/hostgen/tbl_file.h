#pragma once
// A table fixture (.tbl): fields, tags and rows as text.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/xbase/dbf_file.h"

namespace hostgen {

struct TagDef {
  std::string name, keyExpr, forExpr;
  bool descending = false, unique = false;
};

struct TableDef {
  uint8_t version = 0x03;
  uint8_t codePage = 0x03;
  bool denseIndex = false;  // index=dense: the index packed as other writers pack it
  std::vector<xbase::FieldDef> fields;
  std::vector<TagDef> tags;
  std::vector<std::string> columns;             // the data header
  std::vector<std::vector<std::string>> rows;   // cells in column order
  std::vector<int> rowLines;                    // source line of each row
};

// Parses the text of a .tbl file; false with err ("line N: ...") on bad input.
bool ParseTbl(const std::string &text, TableDef &out, std::string &err);

// RFC 4180 quoting of one cell, for dumps.
std::string CsvCell(const std::string &value);

}  // namespace hostgen
