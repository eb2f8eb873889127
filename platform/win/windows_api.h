#pragma once
// <windows.h> as the Windows backend and its callers see it: without min and max, and with the
// macros that would rename names of ours (a method called SendMessage or MessageBox) taken back.
// The code calls the "A" functions by their full names.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#undef CreateEvent
#undef DeleteFile
#undef GetMessage
#undef GetObject
#undef MessageBox
#undef PostMessage
#undef SendMessage
