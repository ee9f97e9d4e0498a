// The tour: each layout of the viewer's list shown, its window and attachments saved as PNG,
// with a contact sheet and the report as JSON and Markdown (see Tour.cpp for the files).
#pragma once

#include "Png.h"

/// What the frame-rate label of every saved window picture shows, in place of the live rate.
inline constexpr char frameRatePlaceholder[] = "fps: --";

/// One more frame of the viewer, read back before it is swapped, as the tour saves it: its
/// frame-rate label shows frameRatePlaceholder instead of the live rate, so that the pictures
/// of two tours differ only where what they show does. The overlay's text and counters are
/// left as they were.
quorlith::RgbImage captureTourFrame();

/// --tour DIR: the --mode layout (`givenMode`, may be null) is toured first, built from its
/// string alone; the list follows as without it. The exit code.
int runTour(const char* directory, const char* givenMode);
