#pragma once
// The two sources of an order's records: the order file's current line and
// the current row of a field map.
#include "orders/order_header_fields.h"

class TOrder;

class TOrderFileSource : public TRecordSource {
 public:
  explicit TOrderFileSource(TOrder &Order) : Order_(Order) {}
  std::string Text(std::string_view) override;
  int32_t Int(std::string_view) override;
  bool Flag(std::string_view) override;
  double Number(std::string_view) override;
  TDateTime Date(std::string_view) override;  // the order file has no date fields
  void Skip(int Count) override;

 private:
  TOrder &Order_;
};

class TMapRowSource : public TRecordSource {
 public:
  TMapRowSource(const TOrder &Order, int Map) : Order_(Order), Map_(Map) {}
  std::string Text(std::string_view Name) override;
  int32_t Int(std::string_view Name) override;
  bool Flag(std::string_view Name) override;
  double Number(std::string_view Name) override;
  TDateTime Date(std::string_view Name) override;
  void Skip(int) override {}

 private:
  const TOrder &Order_;
  int Map_;
};
