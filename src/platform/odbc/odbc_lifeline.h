#pragma once
// What a connection and its statements share with an execution in flight.
// The user-interface thread lets events through while a worker executes, and
// an event may close a statement or free the whole connection: the handles
// it releases are then freed only after every worker has ended.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/odbc/odbc_api.h"

class TODBCLifeline {
public:
  explicit TODBCLifeline(const OdbcApi &api) : api_(&api) {}
  const OdbcApi &Api() const { return *api_; }

  // Runs release now, or after the last running worker has ended.
  void Release(std::function<void()> release);
  bool WorkerRunning() const { return running_ > 0; }

  // Executes sql on hstmt on a worker thread while letting events through,
  // and answers the return code (-1 when the call threw). The lifeline stays
  // alive for the whole wait even if its owners are freed meanwhile.
  // finish, when given, runs with the code as soon as the worker has ended,
  // before any release deferred meanwhile.
  static int32_t ExecDirectThreaded(const std::shared_ptr<TODBCLifeline> &life, SQLHSTMT hstmt,
                                    const std::string &sql, const std::function<void(int32_t)> &finish = {});

private:
  const OdbcApi *api_;
  int running_ = 0;
  std::vector<std::function<void()>> deferred_;
};
