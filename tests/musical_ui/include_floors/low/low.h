#pragma once
// A header of the lower floor that wrongly includes one of the floor above.
#include "high.h"
