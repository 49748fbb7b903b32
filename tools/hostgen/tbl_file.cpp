/*
 * Turns the text of a fixture into a TableDef, and quotes single cells for output. ParseTbl reads
 * one "kind: rest" line at a time, in whatever order they come, until it meets data:. From there
 * NextCsvRecord takes over at the same text position and consumes everything to the end, so data:
 * has to be the last section. The position and line counter are passed by reference between the
 * two, which keeps the line numbers in messages right across quoted line breaks.
 */
#include "tbl_file.h"

#include <strings.h>

#include <cctype>
#include <sstream>

namespace hostgen {
namespace {

// The carriage return is in the set because lines are cut at the line feed only, so text with CRLF
// endings still carries it.
std::string Trim(const std::string &s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Empty parts are kept and the text after the last separator is added too, so the result has at
// least one part: "A||C" gives "A", "" and "C".
std::vector<std::string> Split(const std::string &s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(Trim(cur));
  return out;
}

// Base 0 lets the prefix choose the radix: "48" and "0x30" both give 48, and "010" gives 8.
// std::stoul throws on empty or non-numeric text, which becomes false; "-1" wraps to a huge value
// and fails the 255 limit.
bool ParseByte(const std::string &v, uint8_t &out) {
  try {
    size_t used = 0;
    unsigned long n = std::stoul(v, &used, 0);
    if (used != v.size() || n > 255) return false;
    out = static_cast<uint8_t>(n);
    return true;
  } catch (...) {
    return false;
  }
}

// Digits only, and five at most, so std::stoi cannot overflow. On failure out keeps its value,
// which lets callers rely on the default.
bool ParseInt(const std::string &v, int &out) {
  if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos || v.size() > 5) return false;
  out = std::stoi(v);
  return true;
}

// RFC 4180 records from text starting at pos; cells of one record.
bool NextCsvRecord(const std::string &text, size_t &pos, int &line, std::vector<std::string> &cells,
                   std::string &err) {
  // No cells on return means the text was used up. A blank line still counts as a record and
  // yields one empty cell.
  cells.clear();
  std::string cell;
  bool quoted = false, any = false;
  while (pos < text.size()) {
    char c = text[pos++];
    any = true;
    if (quoted) {
      if (c == '"') {
        // A doubled quote inside quotes stands for one: "a""b" in quotes reads as a"b. A single
        // one closes the quoted part.
        if (pos < text.size() && text[pos] == '"') {
          cell += '"';
          ++pos;
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n') ++line;
        cell += c;
      }
      continue;
    }
    // A quote opens a quoted cell only when nothing but blanks came before it, and those blanks
    // are dropped. Elsewhere it is plain text, so 5" pipe keeps its quote.
    if (c == '"' && Trim(cell).empty()) {
      cell.clear();
      quoted = true;
    } else if (c == ',') {
      cells.push_back(cell);
      cell.clear();
    } else if (c == '\n') {
      ++line;
      break;
    } else if (c != '\r') {
      cell += c;
    }
  }
  if (quoted) {
    err = "line " + std::to_string(line) + ": unterminated quoted value";
    return false;
  }
  // The last cell has no comma after it and is added here; "a,b," therefore gives three cells, the
  // third empty.
  if (any) cells.push_back(cell);
  return true;
}

}  // namespace

// Doubles inner quotes and wraps the cell only if it holds a comma, quote or line break, so
// NextCsvRecord reads a wrapped cell back unchanged.
std::string CsvCell(const std::string &v) {
  if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
  std::string out = "\"";
  for (char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Fields, tags and rows are appended to out, so it should come in fresh. After a false return it
// may be partly filled.
bool ParseTbl(const std::string &text, TableDef &out, std::string &err) {
  size_t pos = 0;
  int line = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(pos, end - pos);
    // Without a final line feed this lands one past the end of the text, which is why later reads
    // test pos < text.size() first.
    pos = end + 1;
    ++line;
    std::string l = Trim(raw);
    if (l.empty() || l[0] == '#') continue;
    const std::string where = "line " + std::to_string(line) + ": ";
    // Only the first colon separates, so a key expression may contain more of them.
    size_t colon = l.find(':');
    if (colon == std::string::npos) {
      err = where + "expected table:, field:, tag: or data:";
      return false;
    }
    std::string kind = Trim(l.substr(0, colon));
    std::string rest = Trim(l.substr(colon + 1));
    if (strcasecmp(kind.c_str(), "table") == 0) {
      std::istringstream in(rest);
      std::string kv;
      while (in >> kv) {
        size_t eq = kv.find('=');
        if (eq == std::string::npos) break;  // a remark follows
        std::string k = kv.substr(0, eq), v = eq == std::string::npos ? "" : kv.substr(eq + 1);
        if (strcasecmp(k.c_str(), "index") == 0) {  // how the index is laid out: ours, or packed as others pack it
          if (strcasecmp(v.c_str(), "dense") != 0 && strcasecmp(v.c_str(), "engine") != 0) {
            err = where + "bad table setting \"" + kv + "\" (index=engine or index=dense)";
            return false;
          }
          out.denseIndex = strcasecmp(v.c_str(), "dense") == 0;
          continue;
        }
        // An unknown setting name leaves target null and is reported like a bad value.
        uint8_t *target = strcasecmp(k.c_str(), "version") == 0    ? &out.version
                          : strcasecmp(k.c_str(), "codepage") == 0 ? &out.codePage
                                                                   : nullptr;
        if (target == nullptr || !ParseByte(v, *target)) {
          err = where + "bad table setting \"" + kv + "\"";
          return false;
        }
      }
    } else if (strcasecmp(kind.c_str(), "field") == 0) {
      // NAME TYPE [LENGTH [DECIMALS]]; words after them are a remark.
      std::istringstream in(rest);
      std::string name, type, len, dec;
      in >> name >> type >> len >> dec;
      xbase::FieldDef f;
      f.name = name;
      // A type must be one letter; '?' marks anything else for the check below. The cast is needed
      // because std::toupper is undefined for negative char values.
      f.type = type.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(type[0]))) : '?';
      if (name.empty() || f.type == '?') {
        err = where + "expected \"field: NAME TYPE [LENGTH [DECIMALS]]\"";
        return false;
      }
      // A word that is not a number starts the remark: in "NAME C 10 customer name" the length is
      // 10 and decimals keep their default. If the length word is not a number, the next word is
      // not tried either.
      if (!len.empty() && ParseInt(len, f.length) && !dec.empty()) ParseInt(dec, f.decimals);
      out.fields.push_back(f);
    } else if (strcasecmp(kind.c_str(), "tag") == 0) {
      std::vector<std::string> parts = Split(rest, '|');
      if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) {
        err = where + "expected \"tag: NAME | KEY [| FOR] [| DESCENDING] [| UNIQUE]\"";
        return false;
      }
      TagDef t;
      t.name = parts[0];
      t.keyExpr = parts[1];
      // Parts after the key are told apart by content, not position. Whatever is not a flag
      // becomes the filter, the last one winning, with a leading "FOR " cut off: "FOR QTY > 0" is
      // stored as "QTY > 0".
      for (size_t i = 2; i < parts.size(); ++i) {
        const std::string &p = parts[i];
        if (strcasecmp(p.c_str(), "DESCENDING") == 0) t.descending = true;
        else if (strcasecmp(p.c_str(), "UNIQUE") == 0) t.unique = true;
        else if (!p.empty()) t.forExpr = strncasecmp(p.c_str(), "FOR ", 4) == 0 ? Trim(p.substr(4)) : p;
      }
      out.tags.push_back(t);
    } else if (strcasecmp(kind.c_str(), "data") == 0) {
      std::vector<std::string> cells;
      int headerLine = line + 1;
      int cur = line;
      // The header: the first non-empty line after data:.
      while (pos < text.size() && (text[pos] == '\n' || text[pos] == '\r')) {
        if (text[pos] == '\n') ++cur;
        ++pos;
      }
      headerLine = cur + 1;
      if (!NextCsvRecord(text, pos, cur, cells, err)) return false;
      for (auto &c : cells) out.columns.push_back(Trim(c));
      if (out.columns.empty() || out.columns[0].empty()) {
        err = "line " + std::to_string(headerLine) + ": data: needs a header line of column names";
        return false;
      }
      while (pos < text.size()) {
        // Taken before the read, since a quoted line break moves cur on and the message should
        // name the line where the row starts.
        int rowLine = cur + 1;
        if (!NextCsvRecord(text, pos, cur, cells, err)) return false;
        // Blank lines are skipped, so a table with one column cannot state an empty row. A line
        // with just a comma has two cells and is kept.
        if (cells.empty() || (cells.size() == 1 && Trim(cells[0]).empty())) continue;
        if (cells.size() > out.columns.size()) {
          err = "line " + std::to_string(rowLine) + ": more values than columns";
          return false;
        }
        // A short row is filled with empty cells, which StoreCell leaves blank.
        cells.resize(out.columns.size());
        out.rows.push_back(cells);
        out.rowLines.push_back(rowLine);
      }
      return true;
    } else {
      err = where + "unknown line kind \"" + kind + "\"";
      return false;
    }
  }
  // Reached when there is no data: line; the table then has fields and tags but no rows.
  return true;
}

}  // namespace hostgen
