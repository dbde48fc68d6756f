// Everything a form description needs.
#pragma once

#include "ui/Control.h"
#include "ui/Dialogs.h"
#include "ui/ExtControls.h"
#include "ui/Form.h"
#include "ui/ListControls.h"
#include "ui/MediaPlayerControl.h"
#include "ui/StdControls.h"
#include "ui/TimeEdit.h"
