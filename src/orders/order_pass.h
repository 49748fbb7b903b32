#pragma once
// How the order file's records frame orders.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/xbase/table_access.h"

class TShipment;

enum class TOrderRecord { NewOrder, EndOrder, Package, DangerousGoods, InvoiceLine, Notifications, Ignored };

// What a record of type (upper-cased) and version does in processing mode
// (2 intermediate, 3 advanced) with or without an order under way. A header
// below version 2 ends the order before it and starts none; details come
// only in advanced processing, under a header, from their minimum version.
TOrderRecord ClassifyOrderRecord(std::string_view type, int32_t version, uint8_t mode, bool orderUnderWay);

// The version field: a decimal integer, 0 for anything else.
int32_t OrderRecordVersion(std::string_view text);
// The version field is a decimal integer (a garbled line's is not).
bool IsOrderRecordVersion(std::string_view text);
// One of the record types H, P, D, I, Q, or a blank line.
bool IsOrderRecordType(std::string_view type);

// The template that the first record of an open default-shipment table names,
// from the DEFSHIP, DEFPACK, DEFDNGR and DEFINV tables beside it, without
// dangerous-goods entries.
void LoadDefaultShipment(TShipment &Shipment, DATA4 DefaultTable, const std::string &DefaultPath);
