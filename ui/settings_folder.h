#pragma once

// The settings folder is the command line's too: it lives in base/.
#include "base/settings_folder.h"
