#pragma once
// Whether the client library has its embedded engine.
//
// A local location ("MV.GDB", "/srv/talvo/MV.GDB", "C:\Talvo\MV.GDB") is opened in-process by
// the embedded engine, the provider plugin Engine12 that the client loads from its plugins
// folder. A client installed without it hands such an attach to a server on this machine, so
// that when none runs the library only says that a network request to "localhost" failed. The
// client's own plugin manager answers the question, so that an engine that is there but cannot
// be loaded (a missing ICU library beside it on Windows) counts as missing, and the client's
// plugins.conf is honoured as the attach itself honours it.
//
//   EngineLoadable()        false on Debian without firebird3.0-server-core
//   ClientPluginsFolder()   "/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins" on Debian,
//                           "C:\Program Files\Firebird\Firebird_3_0\plugins" for a Windows kit

#include <string>

// Whether the client can load its embedded engine now. A failure to ask counts as loadable, so
// that only a clear "no" is ever reported as a missing engine.
bool EngineLoadable();

// The folder where the client looks for its plugins, the engine among them.
std::string ClientPluginsFolder();
