// Every helper the test programs share, by concern: files and temporary folders,
// processes and waiting, the Unix side of Wine (X input, screen pictures), message
// boxes, audio, and Tarvel on the desktop. A test may include just the part it uses.
#pragma once

#include "Audio.h"
#include "DesktopTest.h"
#include "Files.h"
#include "MessageBoxes.h"
#include "Processes.h"
#include "UnixSide.h"
