// Resource identifiers shared by the .rc files and the code.
#pragma once

#define IDI_TARVEL 1
// Tray animation frames: IDI_FRAME0 .. IDI_FRAME0 + 7.
#define IDI_FRAME0 100
// The tray's still picture while the breaks are paused; apart from the frames, so
// that loading the frames from any of them never reaches it.
#define IDI_PAUSED 120
#define IDB_LOGO 200
#define IDB_CONTACT 201
