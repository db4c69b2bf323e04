#pragma once
// The value rules of the program's scripts, in one place.

#include "common/vb/dates.h"
#include "common/vb/error.h"
#include "common/vb/format.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"
