// The one thing the viewer's calls (web/api/Viewer.cpp) take from emscripten,
// for their native build under the fuzzer: the mark that keeps a call exported,
// which a native build does not need.
#pragma once

#define EMSCRIPTEN_KEEPALIVE
