// The one way this program handles a message, used by every message loop (the
// main loop, modal forms, the waits that keep the program answering), so that
// dialog keys work in whichever loop is running.
#pragma once

#include <windows.h>

// Gets first look at each message; true when it used the message (dialog keys).
using MessageFilter = bool (*)(MSG& msg);
void SetMessageFilter(MessageFilter filter);

// Filters, translates and dispatches one message.
void DispatchOneMessage(MSG& msg);

// Handles every waiting window message. Returns false once the program has been
// asked to quit (the quit message is posted again for the outer loop).
bool ProcessMessages();
