#pragma once
// Where a script message points in the script's file. The engine numbers lines from 0 and
// counts only non-empty ones; authors and their editors count every line of the file from 1.
// These helpers turn one into the other, for what the player and the tools print.

#include <string_view>

namespace script {

struct Script;

// The line index a message names in its "!Line 12:" (or "!line 12:") prefix; -1 when it
// names none.
int messageLineIndex(std::string_view message);

// The line of the loaded script's file (from 1) that a message is about: the line it names,
// else the statement running while it was logged; 0 when none applies.
int messageFileLine(const Script& script, std::string_view message);

}  // namespace script
