// The dialog layer over Qt Widgets: everything at once.
#pragma once

#include "uikit/controls.h"
#include "uikit/dialog.h"
#include "uikit/modal.h"
#include "uikit/prompts.h"
#include "uikit/qtprompts.h"
#include "uikit/sheet.h"
#include "uikit/templates.h"
#include "uikit/text.h"
#include "uikit/textfit.h"
#include "uikit/units.h"
