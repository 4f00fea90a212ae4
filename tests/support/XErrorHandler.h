#pragma once

// A host has an X error handler of its own; the framework installs one only
// in a standalone program. Without any, Xlib ends the process at the first
// error, such as a window property that a bare X server with no window
// manager has no name for. Tests that open top-level windows install this
// one, which ignores every error, as the framework's own does.
void ignoreXErrors();
