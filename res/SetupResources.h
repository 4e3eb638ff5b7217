// Resource identifiers shared by setup.rc and the window code.
#pragma once

// The side image of the window's image panel: 92 x 362, 24 bits per pixel
// (made by scripts/make-side-image.py).
#define IDB_SIDE_IMAGE 101
