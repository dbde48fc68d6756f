// Resource identifiers shared by the .rc files and the code.
#pragma once

#define IDI_TARVEL 1
// Tray animation frames: IDI_FRAME0 .. IDI_FRAME0 + 7.
#define IDI_FRAME0 100
#define IDB_LOGO 200
#define IDB_CONTACT 201
