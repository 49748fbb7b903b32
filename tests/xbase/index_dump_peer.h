#pragma once
// index_dump (libdbd-xbase-perl) as an independent reader of our index files.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/xbase/cdx_index.h"

namespace cdxtest {

inline bool HaveIndexDump() { return std::system("command -v index_dump >/dev/null 2>&1") == 0; }

inline std::vector<std::string> Lines(const std::string &command) {
  std::vector<std::string> out;
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  std::string line;
  for (int c; (c = std::fgetc(pipe.get())) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    out.push_back(line);
    line.clear();
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

// A tag's entries in stored order (a descending tag walked backwards).
inline std::vector<std::pair<std::string, uint32_t>> StoredOrder(xbase::CdxFile &f, const xbase::CdxTagInfo &info) {
  std::vector<std::pair<std::string, uint32_t>> out;
  auto c = f.Cursor(info.name);
  for (int r = c->First(); r == 0; r = c->Next()) out.emplace_back(c->Key(), c->Recno());
  if (info.descending) std::reverse(out.begin(), out.end());
  return out;
}

// "" when index_dump lists the tag's entries as want has them. index_dump
// rebuilds shared bytes from stored bytes only, so bytes that a denser
// writer shared from the previous key's trailing blanks come out as NUL.
inline std::string CompareWithIndexDump(const std::string &path, const std::string &tag, bool numeric,
                                        const std::vector<std::pair<std::string, uint32_t>> &want) {
  auto got = Lines(std::string("index_dump --type ") + (numeric ? "num" : "char") + " '" + path + "' " + tag +
                   " 2>/dev/null");
  if (got.size() != want.size())
    return tag + ": index_dump lists " + std::to_string(got.size()) + " entries, we have " +
           std::to_string(want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    size_t space = got[i].rfind(' ');
    if (space == std::string::npos) return tag + ": line " + got[i];
    std::string key = got[i].substr(0, space);
    uint32_t recno = static_cast<uint32_t>(std::strtoul(got[i].c_str() + space + 1, nullptr, 10));
    const std::string where = tag + " line " + std::to_string(i) + " (" + got[i] + "): ";
    if (recno != want[i].second) return where + "record " + std::to_string(want[i].second) + " expected";
    if (numeric) {
      double mine = xbase::DecodeNumericKey(want[i].first);
      if (std::fabs(std::strtod(key.c_str(), nullptr) - mine) > std::fabs(mine) * 1e-12) return where + "other value";
      continue;
    }
    for (char &c : key)
      if (c == '\0') c = ' ';
    std::string mine = want[i].first;
    while (!mine.empty() && mine.back() == ' ') mine.pop_back();
    while (!key.empty() && key.back() == ' ') key.pop_back();
    if (key != mine) return where + "key \"" + mine + "\" expected";
  }
  return "";
}

}  // namespace cdxtest
