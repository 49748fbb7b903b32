/*
 * Runs a statement on a worker thread while the calling thread keeps serving user-interface
 * events, and holds back handle releases until no execution is in flight. The worker touches
 * neither the running count nor the deferred list; it hands back its code through one atomic.
 */
#include "platform/odbc/odbc_lifeline.h"

#include <atomic>
#include <exception>
#include <thread>

#include "platform/ui_seam.h"

void TODBCLifeline::Release(std::function<void()> release) {
  if (running_ > 0) deferred_.push_back(std::move(release));
  else release();
}

int32_t TODBCLifeline::ExecDirectThreaded(const std::shared_ptr<TODBCLifeline> &life, SQLHSTMT hstmt,
                                          const std::string &sql, const std::function<void(int32_t)> &finish) {
  std::shared_ptr<TODBCLifeline> keep = life;
  // No driver return code is -99.
  std::atomic<int32_t> result{-99};
  const OdbcApi &api = keep->Api();
  std::thread worker;
  try {
    worker = std::thread([&api, hstmt, text = sql, &result] {
      int32_t rc = -1;
      try {
        rc = static_cast<int16_t>(
            api.SQLExecDirect(hstmt, reinterpret_cast<SQLCHAR *>(const_cast<char *>(text.c_str())), SQL_NTS));
      } catch (...) {
        rc = -1;
      }
      result.store(rc, std::memory_order_release);
    });
  } catch (...) {
    if (finish) finish(-1);  // no thread to be had
    return -1;
  }
  ++keep->running_;
  // What an event handler throws waits until the worker has ended.
  std::exception_ptr thrown;
  while (result.load(std::memory_order_acquire) == -99) {
    try {
      // After a first exception events are no longer served and the loop just waits, since
      // destroying a thread that was not joined would end the program.
      if (!thrown) platform::UI().ProcessEvents();
      platform::UI().SleepMs(20);
    } catch (...) {
      if (!thrown) thrown = std::current_exception();
    }
  }
  worker.join();
  int32_t rc = result.load(std::memory_order_acquire);
  if (finish) finish(rc);
  if (--keep->running_ == 0) {
    // The list is moved out first, so a release that calls Release again runs directly and does
    // not change the vector being walked.
    auto deferred = std::move(keep->deferred_);
    keep->deferred_.clear();
    for (auto &release : deferred) release();
  }
  if (thrown) std::rethrow_exception(thrown);
  return rc;
}
