#pragma once
// The program-wide handles: the database handle opened at start-up and the one
// settings object created right after it. Start-up sets both; tests set them
// to their own objects.
#include "platform/xbase/table_access.h"

class TSystemSettings;

extern TSystemSettings *SystemSettings;
extern CODE4 CodeBaseHandle;
