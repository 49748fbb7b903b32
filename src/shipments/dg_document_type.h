#pragma once
// The dangerous-goods lane of a shipment, which decides the regulation set and
// the documents its dangerous goods need.
#include <string_view>

// 0 none, 1 international air, 2 domestic air, 3 domestic ground,
// 4 Canada-to-US ground. Only Canadian origins have a lane.
int DGDocumentType(std::string_view OriginCountry, std::string_view DestinationCountry,
                   std::string_view ServiceCode);
