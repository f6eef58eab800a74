#pragma once
// A header of the upper floor; including the lower floor is allowed.
#include "low.h"
