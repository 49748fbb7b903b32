#pragma once
// Runs a shell command (an independent reader of the tables) and answers the
// lines it printed; a failing command is a test failure.
#include <stdio.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

inline std::vector<std::string> CommandLines(const std::string &command) {
  std::vector<std::string> out;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return out;
  }
  char buffer[4096];
  std::string text;
  while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
  EXPECT_EQ(pclose(pipe), 0) << command;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The rows of dir/TABLE.DBF as the independent reader prints them, one line
// of '|'-separated fields per record.
inline std::vector<std::string> PeerRows(const std::string &dir, const std::string &table, const std::string &fields) {
  return CommandLines("/usr/bin/python3 " + std::string(ORDERS_FIXTURES_DIR) + "/persist/peers/read_table.py " + dir +
                      "/" + table + ".DBF " + fields);
}
