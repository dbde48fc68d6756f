// Every helper the test programs share, by concern: files and temporary folders,
// processes and waiting, the Unix side of Wine (X input, screen pictures), message
// boxes, audio, whether texts fit, and Tarvel on the desktop. A test may include just the part it
// uses.
#pragma once

#include "tests/support/Audio.h"
#include "tests/support/DesktopTest.h"
#include "tests/support/Files.h"
#include "tests/support/Fit.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/Processes.h"
#include "tests/support/UnixSide.h"
