#pragma once
// Builds a host installation from text fixtures for a test:
//   std::string dir = BuildHost("config/basic");  // tests/fixtures/config/basic
// runs hostgen into a fresh folder under the build tree and returns its path
// ("" after a reported test failure when hostgen fails).
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>

extern char **environ;

inline std::string BuildHost(const std::string &fixtureSubdir) {
  const std::string root = std::string(ORDERS_BINARY_DIR) + "/test-hosts";
  mkdir(root.c_str(), 0755);
  std::string dir = root + "/host-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a folder under " << root;
    return "";
  }
  const std::string src = std::string(ORDERS_FIXTURES_DIR) + "/" + fixtureSubdir;
  const std::string tool = ORDERS_HOSTGEN;
  std::string a0 = tool, a1 = "build", a2 = src, a3 = dir;
  char *argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ) != 0) {
    ADD_FAILURE() << "cannot run " << tool;
    return "";
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "hostgen build " << src << " failed (see its message above)";
    return "";
  }
  return dir;
}
