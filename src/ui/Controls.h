// Everything a form description needs.
#pragma once

#include "Control.h"
#include "Dialogs.h"
#include "ExtControls.h"
#include "MediaPlayerControl.h"
#include "Form.h"
#include "ListControls.h"
#include "StdControls.h"
