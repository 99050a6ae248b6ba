// The gallery: the archives extracted into one folder with every output a
// person looks at (PNG frames, the animated GIF and the sprite sheet of each
// picture, songs as audio), and one static page, index.html, that shows them.
#pragma once

#include <string>

#include "extract/Extract.h"

struct TGalleryPlan {
  TExtractPlan Extract;  // into Folder, keeping going past failures
  std::string Folder;    // ending with a separator
};

// Extracts as the plan says and writes the page and its style sheet into the
// folder: a card for every entry with the files extract wrote of it, or the
// message it failed with. The result is extract's.
TExtractResult MakeGallery(const TGalleryPlan& Plan);
