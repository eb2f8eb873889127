#pragma once
// How much a line of the operator window asks for the operator's attention: nothing (grey, as
// all that is normal), a look (amber: the link gone stale, the machine not homed) or action
// (red: the link lost).

enum class TAttention { kNone, kAmber, kRed };
