// Facts about the program's standard streams.
#pragma once

enum class TStdStream { Output, Error };

// Whether the stream goes to a terminal that a person watches (not a file or a pipe).
bool IsTerminal(TStdStream Stream);
