#pragma once
// The message boxes live with the common windows, where the workshop reaches them too.
#include "common/ui/Avisos.h"
